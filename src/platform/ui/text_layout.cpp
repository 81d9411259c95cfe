/*
 * Measures styled text and arranges it into positioned runs and icons, in pixels. layout_text
 * first cuts the spans into pieces (words, stretches of spaces, icons) and fills lines with them,
 * then walks the finished lines to give each piece its x and baseline. Every width comes from
 * Fonts, which loads the font files on first need, opens a font per size and style, and remembers
 * measured widths. With no usable font it estimates instead, so layout still yields sizes.
 * IconSheet separately loads and caches the list of pictures that icons are drawn from.
 */
#include "platform/ui/text_layout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/engine/content_error.h"
#include "platform/engine/fields.h"
#include "platform/engine/log.h"

namespace mnau::platform {
namespace {

constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/comfortaa";

const char* style_file(FontStyle s) {
  switch (s) {
    case FontStyle::bold: return "Comfortaa-Bold.ttf";
    case FontStyle::light: return "Comfortaa-Light.ttf";
    default: return "Comfortaa-Regular.ttf";
  }
}

// Returns an empty vector when the file cannot be opened or has no content; callers take empty to
// mean missing.
std::vector<unsigned char> read_file(const std::filesystem::path& p) {
  std::vector<unsigned char> data;
  SDL_RWops* rw = SDL_RWFromFile(p.string().c_str(), "rb");
  if (!rw) return data;
  Sint64 size = SDL_RWsize(rw);
  if (size > 0) {
    data.resize(static_cast<size_t>(size));
    size_t got = SDL_RWread(rw, data.data(), 1, data.size());
    // A short read leaves only the bytes that really arrived.
    data.resize(got);
  }
  SDL_RWclose(rw);
  return data;
}

size_t utf8_count(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Byte length of the UTF-8 sequence starting at s[i] (1 for stray bytes).
size_t utf8_step(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text, or lacking its continuation bytes, counts as one
  // byte, so callers always advance and never step past the end.
  if (i + len > s.size()) return 1;
  for (size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return len;
}

}  // namespace

// Holds the font state behind Fonts. The bytes in data back the open fonts, so they must not be
// changed or freed while a font made from them is open.
struct Fonts::Impl {
  std::filesystem::path assets_dir;
  bool ttf_started = false;
  bool files_resolved = false;
  std::filesystem::path files[3];
  std::vector<unsigned char> data[3];
  bool warned = false;
  struct KeyHash {
    size_t operator()(const FontKey& k) const {
      // The style and italic part is at most 2 * 2 + 1 = 5, below 8, so different keys give
      // different numbers.
      return std::hash<int>()(k.px * 8 + static_cast<int>(k.style) * 2 + (k.italic ? 1 : 0));
    }
  };
  std::unordered_map<FontKey, TTF_Font*, KeyHash> fonts;
  std::unordered_map<std::string, int> widths;

  ~Impl() {
    // Fonts are closed before the library shuts down, and before data, which they read from, is
    // destroyed with the members. The library is shut down only if this object started it.
    for (auto& [k, f] : fonts)
      if (f) TTF_CloseFont(f);
    if (ttf_started) TTF_Quit();
  }

  void resolve() {
    if (files_resolved) return;
    files_resolved = true;
    for (int s = 0; s < 3; ++s) {
      const char* name = style_file(static_cast<FontStyle>(s));
      // The game's own folder comes first, then the system's. A file that exists but reads as
      // empty does not end the search.
      for (const auto& dir : {assets_dir / "fonts", std::filesystem::path(kSystemFontDir)}) {
        if (dir.empty()) continue;
        std::filesystem::path p = dir / name;
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) {
          data[s] = read_file(p);
          if (!data[s].empty()) {
            files[s] = p;
            break;
          }
        }
      }
    }
    // Missing weights fall back to the regular one.
    for (int s = 1; s < 3; ++s)
      if (data[s].empty() && !data[0].empty()) {
        // The path is copied along with the bytes, so file_for names the file actually used.
        data[s] = data[0];
        files[s] = files[0];
      }
    if (data[0].empty() && !warned) {
      warned = true;
      log::warning("no font file found (Comfortaa); text is measured by estimate and not drawn");
    }
  }

  // Returns the cached font for the key or opens it, loading the files on the first call. The
  // result is null when the size is not positive or no font could be opened. The cache owns the
  // font, so callers must not close it.
  TTF_Font* open(FontKey key) {
    if (key.px <= 0) return nullptr;
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    resolve();
    TTF_Font* f = nullptr;
    auto& bytes = data[static_cast<int>(key.style)];
    if (!bytes.empty()) {
      if (!TTF_WasInit()) {
        if (TTF_Init() == 0) ttf_started = true;
      }
      if (TTF_WasInit()) {
        // SDL does not copy this memory; the font goes on reading glyphs from data as they are
        // needed. The 1 passed below makes the font close rw itself.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        f = rw ? TTF_OpenFontRW(rw, 1, key.px) : nullptr;
        if (f) {
          if (key.italic) TTF_SetFontStyle(f, TTF_STYLE_ITALIC);
          TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        } else if (!warned) {
          warned = true;
          log::warning(std::string("cannot open font: ") + TTF_GetError());
        }
      }
    }
    // A failed open is stored as null too, so the attempt is not repeated for every measurement.
    fonts[key] = f;
    return f;
  }
};

Fonts& Fonts::global() {
  static Fonts fonts;
  return fonts;
}

Fonts::~Fonts() { delete impl_; }

Fonts::Impl& Fonts::impl() {
  if (!impl_) impl_ = new Impl;
  return *impl_;
}

void Fonts::set_assets_dir(const std::filesystem::path& dir) {
  Impl& i = impl();
  if (i.assets_dir == dir) return;
  i.assets_dir = dir;
  // The regular weight decides for all three: once it has loaded, a new folder starts no further
  // search.
  if (i.files_resolved) {
    // Fonts already open stay valid; only files not found so far are looked for again.
    bool missing = i.data[0].empty();
    if (missing) i.files_resolved = false;
  }
}

TTF_Font* Fonts::font(FontKey key) { return impl().open(key); }

bool Fonts::available() {
  impl().resolve();
  return !impl().data[0].empty();
}

std::filesystem::path Fonts::file_for(FontStyle style) {
  impl().resolve();
  return impl().files[static_cast<int>(style)];
}

FontMetrics Fonts::metrics(FontKey key) {
  FontMetrics m;
  if (TTF_Font* f = font(key)) {
    m.ascent = TTF_FontAscent(f);
    // SDL_ttf gives the descent as a negative number; here it is a positive distance below the
    // baseline.
    m.descent = -TTF_FontDescent(f);
    m.line_skip = TTF_FontLineSkip(f);
  } else {
    // Estimated proportions: 36 px gives an ascent of 29, a descent of 7 and a line skip of 41.
    m.ascent = static_cast<int>(std::lround(key.px * 0.8));
    m.descent = static_cast<int>(std::lround(key.px * 0.2));
    m.line_skip = static_cast<int>(std::lround(key.px * 1.15));
  }
  return m;
}

int Fonts::measure(FontKey key, std::string_view text) {
  if (text.empty() || key.px <= 0) return 0;
  Impl& i = impl();
  std::string cache_key;
  cache_key.reserve(text.size() + 8);
  // Style and size take a fixed number of bytes ahead of the text, so two different requests
  // cannot share a key.
  cache_key += static_cast<char>(static_cast<int>(key.style) * 2 + (key.italic ? 1 : 0));
  cache_key.append(reinterpret_cast<const char*>(&key.px), sizeof key.px);
  cache_key.append(text);
  if (auto it = i.widths.find(cache_key); it != i.widths.end()) return it->second;
  int w = 0;
  if (TTF_Font* f = font(key)) {
    // SDL_ttf needs a terminated string, which a view does not promise.
    std::string s(text);
    int h = 0;
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) w = 0;
  } else {
    // Half the size per character: ten characters at 36 px count as 180.
    w = static_cast<int>(std::lround(key.px * 0.5 * static_cast<double>(utf8_count(text))));
  }
  // Emptying the whole cache keeps its memory bounded; the widths are simply measured again.
  if (i.widths.size() > 50000) i.widths.clear();
  i.widths.emplace(std::move(cache_key), w);
  return w;
}

// --- icon sheets ---

const IconSheet& IconSheet::load(const std::filesystem::path& assets_dir, const std::string& file) {
  static std::map<std::string, std::unique_ptr<IconSheet>> cache;
  std::filesystem::path full = assets_dir / file;
  std::string key = full.lexically_normal().string();
  if (auto it = cache.find(key); it != cache.end()) return *it->second;
  auto bytes = read_file(full);
  if (bytes.empty()) throw ContentError(file, "", "", "icon sheet not found at " + full.string());
  Json j;
  try {
    j = Json::parse(bytes.begin(), bytes.end());
  } catch (const Json::exception& e) {
    throw ContentError(file, "", "", std::string("not valid JSON (") + e.what() + ")");
  }
  if (!j.is_object() || !j.contains("icons") || !j["icons"].is_array())
    throw ContentError(file, "", "icons", "expected {\"icons\": [paths of pictures]}");
  auto sheet = std::make_unique<IconSheet>();
  std::filesystem::path folder = std::filesystem::path(file).parent_path();
  for (const auto& e : j["icons"]) {
    if (!e.is_string()) throw ContentError(file, "", "icons", "expected a picture path, got " + e.dump());
    // Picture paths are written relative to the sheet's own folder but stored relative to the
    // assets folder.
    std::string rel = (folder / e.get<std::string>()).lexically_normal().generic_string();
    std::error_code ec;
    if (!std::filesystem::exists(assets_dir / rel, ec))
      throw ContentError(file, "", "icons", "no picture at " + rel);
    sheet->icons_.push_back(rel);
  }
  return *cache.emplace(key, std::move(sheet)).first->second;
}

// --- layout ---

float quantize_pixel_scale(float font_size, float ppu) {
  if (font_size <= 0 || ppu <= 0) return ppu;
  float px = font_size * ppu;
  float q;
  if (px <= 24)
    q = std::max(1.0f, std::round(px));
  else if (px <= 64)
    q = std::round(px / 2) * 2;
  else
    q = std::round(px / 4) * 4;
  return q / font_size;
}

namespace {

struct Piece {
  bool icon = false;
  bool space = false;
  std::string text;
  FontKey font;
  std::optional<Color> color;
  int sprite = -1;
  float width = 0;
  FontMetrics m;
};

struct Line {
  std::vector<Piece> pieces;
  FontMetrics m;  // of the break that ended it, for empty lines
};

FontStyle span_style(FontStyle base, bool bold) { return bold ? FontStyle::bold : base; }

}  // namespace

TextLayout layout_text(const std::vector<RichSpan>& spans, const TextLayoutParams& p) {
  Fonts& fonts = Fonts::global();
  TextLayout out;
  std::vector<Line> lines(1);
  float x = 0;
  const bool wrap = p.wrap_width > 0;
  // The size is rounded to whole pixels and kept at 1 or more, since Fonts opens nothing at 0.
  auto key_of = [&](const RichSpan& s) {
    return FontKey{span_style(p.style, s.bold), std::max(1, static_cast<int>(std::lround(s.size * p.pixels_per_unit))),
                   s.italic};
  };
  auto new_line = [&](FontMetrics m) {
    lines.back().m = m;
    // Spaces at the end of a line take no room.
    while (!lines.back().pieces.empty() && lines.back().pieces.back().space) lines.back().pieces.pop_back();
    lines.emplace_back();
    x = 0;
  };
  // Puts a piece on the current line, or on a new one if it would cross the wrap width. Spaces
  // never cause a wrap; they may hang over the edge and are trimmed when the line ends. With a
  // width of 100, a word of 60, a space of 10 and a word of 40, the second word moves down and the
  // first line measures 60.
  auto place = [&](Piece piece) {
    if (wrap && !piece.space && x > 0 && x + piece.width > p.wrap_width) new_line(piece.m);
    if (piece.space && x == 0 && lines.size() > 1 && wrap) return;  // no leading space on wrapped lines
    x += piece.width;
    lines.back().pieces.push_back(std::move(piece));
  };

  for (const RichSpan& s : spans) {
    if (s.kind == RichSpan::Kind::line_break) {
      FontKey k = key_of(s);
      new_line(fonts.metrics(k));
      continue;
    }
    if (s.kind == RichSpan::Kind::sprite) {
      FontKey k = key_of(s);
      Piece icon;
      icon.icon = true;
      icon.sprite = s.sprite;
      icon.color = s.color;
      icon.font = k;
      icon.m = fonts.metrics(k);
      // Leaves 4% of the font size free on each side: at 50 px with an ascent of 40, the piece is
      // 44 wide and the icon is drawn 40 wide, 2 in from the left.
      icon.width = static_cast<float>(icon.m.ascent) + k.px * 0.08f;
      place(std::move(icon));
      continue;
    }
    FontKey k = key_of(s);
    FontMetrics m = fonts.metrics(k);
    std::string_view t = s.text;
    size_t i = 0;
    while (i < t.size()) {
      bool space = t[i] == ' ' || t[i] == '\t';
      size_t j = i;
      while (j < t.size() && (t[j] == ' ' || t[j] == '\t') == space) ++j;
      std::string_view word = t.substr(i, j - i);
      i = j;
      Piece piece;
      piece.space = space;
      piece.font = k;
      piece.color = s.color;
      piece.m = m;
      piece.text = std::string(word);
      piece.width = static_cast<float>(fonts.measure(k, word));
      if (wrap && !space && piece.width > p.wrap_width) {
        // A word longer than a line is broken between letters.
        size_t a = 0;
        // Each pass takes the longest stretch that fits in the room left, measured as a whole.
        // With a width of 100, x at 40 and letters 30 wide, eight letters split into 2, 3 and 3.
        // What follows the word continues on its last line.
        while (a < word.size()) {
          float room = p.wrap_width - x;
          size_t b = a + utf8_step(word, a);
          while (b < word.size()) {
            size_t nb = b + utf8_step(word, b);
            if (fonts.measure(k, word.substr(a, nb - a)) > room) break;
            b = nb;
          }
          // Not even one character fits behind what is already there, so it is retried on a fresh
          // line. On an empty line one character is placed however wide it is, otherwise the loop
          // would never end.
          if (x > 0 && fonts.measure(k, word.substr(a, b - a)) > room) {
            new_line(m);
            continue;
          }
          Piece part = piece;
          part.text = std::string(word.substr(a, b - a));
          part.width = static_cast<float>(fonts.measure(k, part.text));
          place(std::move(part));
          a = b;
          if (a < word.size()) new_line(m);
        }
        continue;
      }
      place(std::move(piece));
    }
  }
  while (!lines.back().pieces.empty() && lines.back().pieces.back().space) lines.back().pieces.pop_back();

  // Vertical metrics and widths per line.
  float box = p.box_width;
  std::vector<float> widths;
  for (const Line& l : lines) {
    // Added up again from the pieces, because x also counted spaces that were trimmed since.
    float w = 0;
    for (const Piece& pc : l.pieces) w += pc.width;
    widths.push_back(w);
    // A given box width stands even if a line is wider; without one the widest line sets it.
    box = std::max(box, p.box_width > 0 ? p.box_width : w);
  }
  float y = 0;
  FontMetrics base = fonts.metrics(
      FontKey{p.style, std::max(1, static_cast<int>(std::lround(p.base_size * p.pixels_per_unit))), false});
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    FontMetrics lm{};
    // An empty line is as tall as the text size where it was broken.
    if (l.pieces.empty()) lm = l.m.line_skip ? l.m : base;
    for (const Piece& pc : l.pieces) {
      // Taking the largest values puts text of mixed sizes on one shared baseline.
      lm.ascent = std::max(lm.ascent, pc.m.ascent);
      lm.descent = std::max(lm.descent, pc.m.descent);
      lm.line_skip = std::max(lm.line_skip, pc.m.line_skip);
    }
    float baseline = y + lm.ascent;
    // 0 is left, 1 is centre and anything else is right: a line of 150 in a box of 200 starts at
    // 0, 25 or 50.
    float lx = p.horizontal == 0 ? 0 : p.horizontal == 1 ? (box - widths[li]) * 0.5f : box - widths[li];
    for (const Piece& pc : l.pieces) {
      if (pc.icon) {
        TextIcon ic;
        ic.sprite = pc.sprite;
        ic.color = pc.color;
        ic.size = static_cast<float>(pc.m.ascent);
        ic.x = lx + pc.font.px * 0.04f;
        // y grows downwards, so the icon reaches 8% of its size below the baseline.
        ic.y = baseline - pc.m.ascent * 0.92f;
        ic.line = static_cast<int>(li);
        out.icons.push_back(ic);
      } else if (!out.runs.empty() && out.runs.back().line == static_cast<int>(li) && out.runs.back().font == pc.font &&
                 out.runs.back().color == pc.color && out.runs.back().x + out.runs.back().width == lx) {
        out.runs.back().text += pc.text;
        out.runs.back().width += pc.width;
      } else {
        TextRun r;
        r.text = pc.text;
        r.font = pc.font;
        r.color = pc.color;
        r.x = lx;
        r.baseline = baseline;
        r.width = pc.width;
        r.line = static_cast<int>(li);
        out.runs.push_back(std::move(r));
      }
      lx += pc.width;
    }
    float height = static_cast<float>(lm.line_skip) * (li + 1 < lines.size() ? p.line_spacing : 1.0f);
    // Line spacing applies between lines, not after the last, which also has to hold its full
    // ascent and descent. Two lines with a skip of 41, ascent 29, descent 7 and spacing 1.5 are
    // 61.5 + 41 = 102.5 high.
    if (li + 1 == lines.size()) height = static_cast<float>(std::max(lm.line_skip, lm.ascent + lm.descent));
    y += height;
  }
  // Runs that are only spaces draw nothing.
  std::erase_if(out.runs, [](const TextRun& r) { return r.text.find_first_not_of(" \t") == std::string::npos; });
  out.line_widths = std::move(widths);
  out.size = {box, y};
  return out;
}

}  // namespace mnau::platform
