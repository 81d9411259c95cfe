/*
 * Turns a label's text into draw calls in cached stages: the text is parsed into spans, the spans
 * are laid out at a pixel scale, and drawing maps the layout's pixels back into the node's space.
 * Each cached stage compares the inputs it was built from with the current fields, so changing a
 * field is enough to refresh it on the next use. Loading is strict about the font size and the
 * icon sheet, while drawing skips what it cannot show.
 */
#include "platform/ui/label.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/ui/ui_painter.h"

namespace mnau::platform {
namespace {

std::filesystem::path assets_dir_of(const Component& c) {
  Engine* e = c.engine();
  if (!e) e = Engine::current_or_null();
  return e ? e->config().assets_dir : std::filesystem::path("assets");
}

// The icon sheet, or nothing (logged once per sheet) when it cannot be read.
const IconSheet* sheet_or_null(const Component& c, const std::string& file) {
  // An empty name means the label uses no sheet, which is not an error.
  if (file.empty()) return nullptr;
  static std::vector<std::string> reported;
  try {
    return &IconSheet::load(assets_dir_of(c), file);
  } catch (const ContentError& e) {
    if (std::find(reported.begin(), reported.end(), file) == reported.end()) {
      reported.push_back(file);
      log::error(e.what());
    }
    return nullptr;
  }
}

// The enum runs row by row, three values to a row, so the remainder is the column and the quotient
// the row: middle_right is 5, giving column 2 and row 1. Reordering the enum breaks both.
int horizontal_of(TextAlignment a) { return static_cast<int>(a) % 3; }
int vertical_of(TextAlignment a) { return static_cast<int>(a) / 3; }

}  // namespace

void Label::describe(FieldTable<Label>& t) {
  t.field("text", &Label::text_)
      .field("font_size", &Label::font_size)
      .field("color", &Label::color_)
      .enumeration("alignment", &Label::alignment,
                   {{"upper_left", TextAlignment::upper_left},
                    {"upper_center", TextAlignment::upper_center},
                    {"upper_right", TextAlignment::upper_right},
                    {"middle_left", TextAlignment::middle_left},
                    {"middle_center", TextAlignment::middle_center},
                    {"middle_right", TextAlignment::middle_right},
                    {"lower_left", TextAlignment::lower_left},
                    {"lower_center", TextAlignment::lower_center},
                    {"lower_right", TextAlignment::lower_right}})
      .enumeration("font", &Label::font,
                   {{"regular", FontStyle::regular}, {"bold", FontStyle::bold}, {"light", FontStyle::light}})
      .field("word_wrap", &Label::word_wrap)
      .field("rich_text", &Label::rich_text)
      .field("line_spacing", &Label::line_spacing)
      .field("icon_sheet", &Label::icon_sheet)
      .field("raycast_target", &Label::raycast_target);
}

void Label::on_loaded(LoadContext& ctx) {
  // Written as a negation so that NaN is refused too.
  if (!(font_size > 0)) throw ContentError(ctx.file(), ctx.object_path(), "Label.font_size", "must be above 0");
  if (icon_sheet.empty()) return;
  try {
    IconSheet::load(assets_dir_of(*this), icon_sheet);
  } catch (const ContentError& e) {
    throw ContentError(ctx.file(), ctx.object_path(), "Label.icon_sheet", e.what());
  }
}

const std::vector<RichSpan>& Label::spans() {
  if (!parsed_ || parsed_text_ != text_ || parsed_size_ != font_size || parsed_rich_ != rich_text ||
      parsed_sheet_ != icon_sheet) {
    RichTextOptions o;
    o.base_size = font_size > 0 ? font_size : 1;
    o.rich = rich_text;
    const IconSheet* sheet = this->sheet();
    // Without a sheet the count is 0, so each sprite index is out of range and its tag stays in
    // the text as typed.
    o.sprite_count = sheet ? sheet->count() : 0;
    spans_ = parse_rich_text(text_, o);
    parsed_text_ = text_;
    parsed_size_ = font_size;
    parsed_rich_ = rich_text;
    parsed_sheet_ = icon_sheet;
    parsed_ = true;
  }
  return spans_;
}

const IconSheet* Label::sheet() {
  // The flag is needed because null is a valid cached answer: a sheet that failed to load is not
  // tried again until its name changes.
  if (!sheet_looked_up_ || sheet_for_ != icon_sheet) {
    sheet_ = sheet_or_null(*this, icon_sheet);
    sheet_for_ = icon_sheet;
    sheet_looked_up_ = true;
  }
  return sheet_;
}

const TextLayout& Label::layout_for(float width, float ppu) {
  TextLayoutKey key{text_, font_size, width, ppu, line_spacing, static_cast<int>(alignment), font,
                    word_wrap && width > 0, rich_text};
  // The sheet name is not in the key, yet it decides which sprite tags are accepted, so a change
  // of it forces a new layout; spans() then brings parsed_sheet_ up to date.
  if (!laid_out_ || !(key == layout_key_) || parsed_sheet_ != icon_sheet) {
    TextLayoutParams p;
    p.pixels_per_unit = ppu;
    p.base_size = font_size;
    p.wrap_width = key.wrap ? width * ppu : 0;
    p.box_width = width > 0 ? width * ppu : 0;
    p.horizontal = horizontal_of(alignment);
    p.style = font;
    p.line_spacing = line_spacing;
    layout_ = layout_text(spans(), p);
    layout_key_ = std::move(key);
    laid_out_ = true;
  }
  return layout_;
}

Vec2 Label::preferred_size() {
  const float ppu = 4;  // measured at a size where rounding hardly matters
  TextLayoutParams p;
  p.pixels_per_unit = ppu;
  p.base_size = font_size;
  p.style = font;
  p.line_spacing = line_spacing;
  // Laid out apart from the cache, so measuring does not push out the layout that draw() uses.
  TextLayout l = layout_text(spans(), p);
  return l.size / ppu;
}

void Label::draw(UiPainter& painter, const UiPlacement& p) {
  if (color_.a <= 0 || text_.empty()) return;
  Vec2 ppu2 = p.pixels_per_unit();
  float ppu = ppu2.y;
  if (!(ppu > 0) || !(font_size > 0)) return;
  // The layout is made at q, not at ppu, so lengths read from it must be divided by q to get back
  // to units.
  float q = quantize_pixel_scale(font_size, ppu);
  const TextLayout& l = layout_for(p.rect.size.x, q);
  // Layout pixels (y down from the block's top left) to the node's space.
  float block_h = l.size.y / q;
  float top;
  switch (vertical_of(alignment)) {
    case 0: top = p.rect.max().y; break;
    case 1: top = p.rect.center().y + block_h * 0.5f; break;
    default: top = p.rect.min.y + block_h; break;
  }
  float left = p.rect.size.x > 0 ? p.rect.min.x : p.rect.center().x - l.size.x / q * 0.5f;
  auto local = [&](float x, float y) { return Vec2{left + x / q, top - y / q}; };
  Fonts& fonts = Fonts::global();
  for (const TextRun& r : l.runs) {
    FontMetrics m = fonts.metrics(r.font);
    // One corner is the bottom left and the other the top right: layout y grows downwards, so
    // adding the descent goes below the baseline, and the flip in local() makes b - a positive.
    Vec2 a = local(r.x, r.baseline + static_cast<float>(m.descent));
    Vec2 b = local(r.x + r.width, r.baseline - static_cast<float>(m.ascent));
    // A tag's colour replaces the label's but still fades with it: alpha 0.5 in a label at 0.5
    // gives 0.25.
    Color c = r.color ? Color{r.color->r, r.color->g, r.color->b, r.color->a * color_.a} : color_;
    painter.draw_text(r.text, r.font, p.quad(Rect{a, b - a}), c);
  }
  if (!l.icons.empty()) {
    const IconSheet* sheet = this->sheet();
    if (!sheet) return;
    for (const TextIcon& ic : l.icons) {
      if (ic.sprite < 0 || ic.sprite >= sheet->count()) continue;
      Vec2 a = local(ic.x, ic.y + ic.size);
      Vec2 b = local(ic.x + ic.size, ic.y);
      // Icon side in real screen pixels, at least 1: a size of 24 at q = 2 is 12 units, which at
      // ppu 1.9 gives 22.8, rounded to 23.
      int side = std::max(1, static_cast<int>(std::lround(ic.size / q * ppu)));
      painter.draw_icon(sheet->icon(ic.sprite), side, p.quad(Rect{a, b - a}), Color{1, 1, 1, color_.a});
    }
  }
}

}  // namespace mnau::platform
