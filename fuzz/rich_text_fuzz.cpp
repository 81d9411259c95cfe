// Rich-text labels show text from content, translations and the developer log: any
// text parses, under any options. The first two bytes pick the options.
#include <cmath>

#include "fuzz_input.h"
#include "platform/ui/rich_text.h"

using namespace mnau::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  RichTextOptions options;
  options.rich = (data[0] & 1) != 0;
  options.sprite_count = (data[0] >> 1) - 1;  // -1 (unknown) .. 126
  options.base_size = 1.0f + data[1];
  std::string_view text = mnau::fuzz::as_text(data + 2, size - 2);

  for (const RichSpan& span : parse_rich_text(text, options)) {
    if (!std::isfinite(span.size) || span.size < 0) mnau::fuzz::fail("a span has no usable font size");
    if (span.kind == RichSpan::Kind::sprite && options.sprite_count >= 0 &&
        (span.sprite < 0 || span.sprite >= options.sprite_count))
      mnau::fuzz::fail("a sprite span names an icon the sheet does not have");
  }
  // The plain text of a label never grows beyond the text it came from.
  if (strip_rich_text(text, options).size() > text.size()) mnau::fuzz::fail("plain text is longer than its source");
  parse_color(text);
  return 0;
}
