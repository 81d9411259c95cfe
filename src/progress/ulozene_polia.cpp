/*
 * Turns arrays of integers and strings into text for the key-value store and back. Saving packs a
 * typed byte block, encodes it as Base64 and, for strings, appends the joined elements after a
 * '|'. Loading decodes the block, checks its type code and then rebuilds the elements, using one
 * character scanner for the lengths on both sides. Damage found on the way is logged under the key
 * and gives an empty array, never a partial one.
 */
#include "progress/ulozene_polia.h"

#include "platform/engine/log.h"
#include "platform/store/key_value_store.h"

namespace mnau::game {

using platform::KeyValueStore;
namespace log = platform::log;

namespace {

constexpr char kAbeceda[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAbeceda: 'a' gives 26, '0' gives 52. Anything else gives -1, '=' included, which is
// how z_base64 refuses misplaced padding.
int hodnota_znaku(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// One character of UTF-8 text: its size in bytes and in UTF-16 code units. Bytes that
// are not well-formed UTF-8 count as one character each, so any text has a length.
struct Znak {
  size_t bajty;
  size_t jednotky;
};

Znak znak_na(std::string_view s, size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length: 0xC3 >> 5 is 0x6, so two bytes. A stray
  // continuation byte falls through to 1.
  size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  if (n > 1) {
    // A sequence cut off by the end counts as its lead byte alone, and the loop below cannot read
    // past the text.
    if (i + n > s.size()) return {1, 1};
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return {1, 1};
  }
  return {n, n == 4 ? size_t{2} : size_t{1}};
}

// The byte offset `jednotky` characters after `od`, or nothing when the text ends
// first (or the count ends inside a character that takes two units).
std::optional<size_t> posun(std::string_view s, size_t od, size_t jednotky) {
  size_t i = od;
  while (jednotky > 0) {
    if (i >= s.size()) return std::nullopt;
    Znak z = znak_na(s, i);
    // This also keeps the unsigned count from wrapping in the subtraction below.
    if (z.jednotky > jednotky) return std::nullopt;
    jednotky -= z.jednotky;
    i += z.bajty;
  }
  return i;
}

void poskodeny(std::string_view key) { log::error("Corrupt preference file for " + std::string(key)); }

}  // namespace

std::string ulozene_polia::base64(const std::vector<uint8_t>& b) {
  std::string out;
  // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((b.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= b.size(); i += 3) {
    uint32_t v = (uint32_t{b[i]} << 16) | (uint32_t{b[i + 1]} << 8) | b[i + 2];
    out += kAbeceda[(v >> 18) & 63];
    out += kAbeceda[(v >> 12) & 63];
    out += kAbeceda[(v >> 6) & 63];
    out += kAbeceda[v & 63];
  }
  size_t zvysok = b.size() - i;
  if (zvysok == 1) {
    // One byte fills 8 of the 12 bits of two characters and the rest stay zero, as z_base64
    // demands. A lone 1 becomes "AQ==".
    uint32_t v = uint32_t{b[i]} << 16;
    out += kAbeceda[(v >> 18) & 63];
    out += kAbeceda[(v >> 12) & 63];
    out += "==";
  } else if (zvysok == 2) {
    uint32_t v = (uint32_t{b[i]} << 16) | (uint32_t{b[i + 1]} << 8);
    out += kAbeceda[(v >> 18) & 63];
    out += kAbeceda[(v >> 12) & 63];
    out += kAbeceda[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> ulozene_polia::z_base64(std::string_view t) {
  // Empty text passes and gives an empty block, not nullopt, so the decoders test for that
  // themselves.
  if (t.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(t.size() / 4 * 3);
  for (size_t i = 0; i < t.size(); i += 4) {
    bool posledna = i + 4 == t.size();
    // "=" may only pad the last group, as its last one or two characters.
    int vypln = 0;
    if (posledna && t[i + 3] == '=') vypln = t[i + 2] == '=' ? 2 : 1;
    int v[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4 - vypln; ++k) {
      v[k] = hodnota_znaku(t[i + k]);
      if (v[k] < 0) return std::nullopt;
    }
    // The bits a padded group drops must be zero: otherwise several texts would read as
    // the same bytes, and the text is not what any writer of this format makes.
    if ((vypln == 2 && (v[1] & 0xF) != 0) || (vypln == 1 && (v[2] & 0x3) != 0)) return std::nullopt;
    // Padded positions are still 0 in v: "AQ==" gives 0x010000, of which only the top byte, 1, is
    // kept.
    uint32_t s = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
    out.push_back(static_cast<uint8_t>(s >> 16));
    if (vypln < 2) out.push_back(static_cast<uint8_t>(s >> 8));
    if (vypln < 1) out.push_back(static_cast<uint8_t>(s));
  }
  return out;
}

size_t ulozene_polia::dlzka_znakov(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    Znak z = znak_na(s, i);
    n += z.jednotky;
    i += z.bajty;
  }
  return n;
}

std::string ulozene_polia::zakoduj_int_pole(const std::vector<int>& pole) {
  // An empty array still makes a one-byte block, which reads back as empty without an error.
  std::vector<uint8_t> blok(1 + 4 * pole.size());
  blok[0] = kTypInt;
  for (size_t k = 0; k < pole.size(); ++k) {
    // Two's complement, least significant byte first, whatever the processor.
    auto u = static_cast<uint32_t>(pole[k]);
    // 300 (0x12C) is stored as 2C 01 00 00.
    for (int b = 0; b < 4; ++b) blok[1 + 4 * k + b] = static_cast<uint8_t>(u >> (8 * b));
  }
  return base64(blok);
}

std::vector<int> ulozene_polia::dekoduj_int_pole(std::string_view text, std::string_view key) {
  // A valid block has 4n + 1 bytes: 9 hold two integers, while 8 are refused because 7 % 4 is 3.
  auto blok = z_base64(text);
  // An empty block is corrupt too: it lacks even the type code.
  if (!blok || blok->empty() || (blok->size() - 1) % 4 != 0) {
    poskodeny(key);
    return {};
  }
  if ((*blok)[0] != kTypInt) {
    log::error(std::string(key) + " is not a Int32 array");
    return {};
  }
  size_t n = (blok->size() - 1) / 4;
  std::vector<int> pole(n);
  for (size_t k = 0; k < n; ++k) {
    uint32_t u = 0;
    for (int b = 0; b < 4; ++b) u |= uint32_t{(*blok)[1 + 4 * k + b]} << (8 * b);
    pole[k] = static_cast<int>(u);
  }
  return pole;
}

std::optional<std::string> ulozene_polia::zakoduj_string_pole(const std::vector<std::string>& pole,
                                                              std::string_view key) {
  // The elements "100" and "000" give the block 3, 3, 3 and the text "AwMD|100000". The lengths in
  // the block make separators between elements unnecessary.
  std::vector<uint8_t> blok(1 + pole.size());
  blok[0] = kTypString;
  std::string texty;
  for (size_t k = 0; k < pole.size(); ++k) {
    size_t dlzka = dlzka_znakov(pole[k]);
    // Each length has a single byte in the block, so a larger one would be cut off and shift every
    // later element on reading.
    if (dlzka > kMaxDlzkaStringu) {
      log::error("Strings cannot be longer than 255 characters when setting " + std::string(key));
      return std::nullopt;
    }
    blok[1 + k] = static_cast<uint8_t>(dlzka);
    texty += pole[k];
  }
  return base64(blok) + "|" + texty;
}

std::vector<std::string> ulozene_polia::dekoduj_string_pole(std::string_view text, std::string_view key) {
  // Base64 has no '|', so the first one ends the block, and elements may contain '|' themselves.
  size_t ciara = text.find('|');
  if (ciara == std::string_view::npos || ciara < 4) {
    poskodeny(key);
    return {};
  }
  auto blok = z_base64(text.substr(0, ciara));
  if (!blok || blok->empty()) {
    poskodeny(key);
    return {};
  }
  if ((*blok)[0] != kTypString) {
    log::error(std::string(key) + " is not a string array");
    return {};
  }
  std::vector<std::string> pole;
  pole.reserve(blok->size() - 1);
  size_t i = ciara + 1;
  for (size_t k = 1; k < blok->size(); ++k) {
    // Stored lengths count UTF-16 units but text is indexed in bytes: U+00E9 has length 1 and
    // moves i by two.
    auto koniec = posun(text, i, (*blok)[k]);
    if (!koniec) {
      poskodeny(key);
      return {};
    }
    pole.emplace_back(text.substr(i, *koniec - i));
    i = *koniec;
  }
  return pole;
}

bool ulozene_polia::uloz_int_pole(KeyValueStore& store, std::string_view key, const std::vector<int>& pole) {
  store.set_string(key, zakoduj_int_pole(pole));
  return true;
}

std::vector<int> ulozene_polia::nacitaj_int_pole(const KeyValueStore& store, std::string_view key) {
  if (!store.has_key(key)) return {};
  return dekoduj_int_pole(store.get_string(key), key);
}

bool ulozene_polia::uloz_string_pole(KeyValueStore& store, std::string_view key,
                                     const std::vector<std::string>& pole) {
  auto text = zakoduj_string_pole(pole, key);
  // Returning before the write leaves the value already stored under the key untouched.
  if (!text) return false;
  store.set_string(key, *text);
  return true;
}

std::vector<std::string> ulozene_polia::nacitaj_string_pole(const KeyValueStore& store,
                                                            std::string_view key) {
  // A key that was never written is not damage, so it returns before the decoder can log an error.
  if (!store.has_key(key)) return {};
  return dekoduj_string_pole(store.get_string(key), key);
}

}  // namespace mnau::game
