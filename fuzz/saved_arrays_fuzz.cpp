// The per-level arrays of the saved progress, read back from whatever text a store
// holds: every text decodes to an array (or to the empty array with an error line), and
// what decodes is written again as a text that decodes to the same array, so a save
// never changes progress it read back.
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "progress/ulozene_polia.h"

using mnau::game::ulozene_polia;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = (mnau::fuzz::quiet_log(), true);
  (void)once;
  std::string_view text = mnau::fuzz::as_text(data, size);

  std::vector<int> scores = ulozene_polia::dekoduj_int_pole(text, "pole_score");
  if (ulozene_polia::dekoduj_int_pole(ulozene_polia::zakoduj_int_pole(scores), "pole_score") != scores)
    mnau::fuzz::fail("an integer array does not read back as it was written");

  std::vector<std::string> stars = ulozene_polia::dekoduj_string_pole(text, "pole_hviezdy");
  std::optional<std::string> written = ulozene_polia::zakoduj_string_pole(stars, "pole_hviezdy");
  if (!written) mnau::fuzz::fail("a string array that was read cannot be written");
  if (ulozene_polia::dekoduj_string_pole(*written, "pole_hviezdy") != stars)
    mnau::fuzz::fail("a string array does not read back as it was written");

  // Only canonical Base64 decodes, so it encodes back to the very same text.
  if (auto bytes = ulozene_polia::z_base64(text); bytes && ulozene_polia::base64(*bytes) != text)
    mnau::fuzz::fail("Base64 text decodes but is not what its bytes encode to");
  return 0;
}
