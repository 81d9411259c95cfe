#pragma once
// The saved per-level arrays. The store keeps only integers and texts, so an array is
// written as text: Base64 of a small typed block (type code, then the elements or their
// lengths). The layout is fixed for good - saves of earlier versions must stay readable.
//
//   integer array: Base64([1][e0 LE 4 bytes][e1 ...])
//   string array:  Base64([3][len0][len1]...) + "|" + e0 + e1 + ...
//
// Reading never fails hard: a bad value logs an error line and reads as an empty array.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mnau::platform {
class KeyValueStore;
}

namespace mnau::game {

class ulozene_polia {
 public:
  // Type codes of the array kinds; only these two are used by the game.
  static constexpr uint8_t kTypInt = 1;
  static constexpr uint8_t kTypString = 3;
  static constexpr size_t kMaxDlzkaStringu = 255;

  // Writes under key (pending until the store is flushed). Always succeeds.
  static bool uloz_int_pole(platform::KeyValueStore& store, std::string_view key,
                            const std::vector<int>& pole);
  // A missing key gives an empty array.
  static std::vector<int> nacitaj_int_pole(const platform::KeyValueStore& store, std::string_view key);
  // False, with an error line and nothing stored, when an element is longer than 255
  // characters.
  static bool uloz_string_pole(platform::KeyValueStore& store, std::string_view key,
                               const std::vector<std::string>& pole);
  static std::vector<std::string> nacitaj_string_pole(const platform::KeyValueStore& store,
                                                      std::string_view key);

  // The same encodings without a store; key only names the value in error lines.
  static std::string zakoduj_int_pole(const std::vector<int>& pole);
  static std::vector<int> dekoduj_int_pole(std::string_view text, std::string_view key);
  static std::optional<std::string> zakoduj_string_pole(const std::vector<std::string>& pole,
                                                        std::string_view key);
  static std::vector<std::string> dekoduj_string_pole(std::string_view text, std::string_view key);

  // Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
  static std::string base64(const std::vector<uint8_t>& bytes);
  // Nothing for text that is not canonical padded Base64 of that alphabet.
  static std::optional<std::vector<uint8_t>> z_base64(std::string_view text);

  // Length of a text in characters as the saved format counts them: UTF-16 code units
  // (one per character of the basic plane, two above it). Star strings are plain ASCII.
  static size_t dlzka_znakov(std::string_view utf8);
};

}  // namespace mnau::game
