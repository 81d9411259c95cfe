#pragma once
// Fonts, text measuring and the layout of rich text into lines. Layout works in pixels
// at one scale and needs no renderer (SDL_ttf measures without a window), so it is the
// same headless and on screen.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/ui/rich_text.h"

typedef struct _TTF_Font TTF_Font;

namespace mnau::platform {

enum class FontStyle { regular, bold, light };

struct FontMetrics {
  int ascent = 0;     // pixels above the baseline
  int descent = 0;    // pixels below it (positive)
  int line_skip = 0;  // baseline to baseline
};

struct FontKey {
  FontStyle style = FontStyle::regular;
  int px = 0;
  bool italic = false;
  bool operator==(const FontKey&) const = default;
};

// The game's fonts at any pixel size, opened on first use and kept. The files are
// looked up in the assets' fonts folder first, then in the system's (Debian's
// fonts-comfortaa); without any, text is measured by an estimate and not drawn.
class Fonts {
 public:
  static Fonts& global();
  ~Fonts();

  void set_assets_dir(const std::filesystem::path& dir);
  // nullptr when no font file could be opened (a warning is logged once).
  TTF_Font* font(FontKey key);
  FontMetrics metrics(FontKey key);
  // Width of the text in pixels. Cached; invalid UTF-8 and missing glyphs are measured
  // as SDL_ttf draws them (replacement and empty boxes).
  int measure(FontKey key, std::string_view text);
  bool available();
  // The file used for a style (empty when none was found).
  std::filesystem::path file_for(FontStyle style);

 private:
  Fonts() = default;
  struct Impl;
  Impl& impl();
  Impl* impl_ = nullptr;
};

// A list of icon pictures that sprite tags index: a JSON file {"icons": [paths...]}
// whose paths are relative to the file's folder.
class IconSheet {
 public:
  // Throws ContentError naming the file when it is missing or malformed.
  static const IconSheet& load(const std::filesystem::path& assets_dir, const std::string& file);
  int count() const { return static_cast<int>(icons_.size()); }
  // Path of icon i below the assets folder.
  const std::string& icon(int i) const { return icons_.at(static_cast<size_t>(i)); }

 private:
  std::vector<std::string> icons_;
};

// A piece of text of one style on one line, in pixels with the origin at the top left
// of the text block and y down.
struct TextRun {
  std::string text;
  FontKey font;
  std::optional<Color> color;
  float x = 0;
  float baseline = 0;
  float width = 0;
  int line = 0;
};

struct TextIcon {
  int sprite = -1;
  std::optional<Color> color;
  float x = 0, y = 0;  // top left
  float size = 0;      // side of the square
  int line = 0;
};

struct TextLayout {
  std::vector<TextRun> runs;
  std::vector<TextIcon> icons;
  std::vector<float> line_widths;
  Vec2 size{};  // the block: widest line (or the box width) by the height of all lines
  int line_count() const { return static_cast<int>(line_widths.size()); }
};

struct TextLayoutParams {
  float pixels_per_unit = 1;
  float base_size = 36;  // layout units, for the height of empty lines
  // Lines break at spaces (and inside words longer than a line) past this width in
  // pixels; 0 or less: only at line breaks.
  float wrap_width = 0;
  // Lines are aligned inside this width (0: the widest line).
  float box_width = 0;
  int horizontal = 1;  // 0 left, 1 centre, 2 right
  FontStyle style = FontStyle::regular;
  float line_spacing = 1;
};

struct TextLayoutKey {
  std::string text;
  float font_size = 0, width = 0, pixels_per_unit = 0, line_spacing = 0;
  int alignment = 0;
  FontStyle style = FontStyle::regular;
  bool wrap = false, rich = false;
  bool operator==(const TextLayoutKey&) const = default;
};

TextLayout layout_text(const std::vector<RichSpan>& spans, const TextLayoutParams& params);

// Pixel sizes are rounded to a ladder so that a label being scaled by a tween reuses a
// few rasterisations (drawn slightly stretched) instead of one per frame.
float quantize_pixel_scale(float font_size, float pixels_per_unit);

}  // namespace mnau::platform
