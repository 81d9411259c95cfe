#pragma once
// Label: rich text drawn with the game's font (see rich_text.h for the tags). The text
// wraps at the rectangle's width and is aligned inside it; icons from the icon sheet
// stand in the text like letters.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text_layout.h"

namespace mnau::platform {

enum class TextAlignment {
  upper_left, upper_center, upper_right,
  middle_left, middle_center, middle_right,
  lower_left, lower_center, lower_right,
};

class Label : public Graphic {
  MNAU_COMPONENT(Label)
 public:
  Label() { raycast_target = false; }

  float font_size = 36;  // layout units
  TextAlignment alignment = TextAlignment::middle_center;
  FontStyle font = FontStyle::regular;
  bool word_wrap = true;
  bool rich_text = true;
  float line_spacing = 1;  // times the font's line height
  // The icon sheet that sprite tags index ("art/icons/icons.json" below the assets).
  std::string icon_sheet = "art/icons/icons.json";

  static void describe(FieldTable<Label>& t);

  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }

  // The parsed text (re-parsed when the text, size or sheet changes).
  const std::vector<RichSpan>& spans();
  // The text laid out for a rectangle of this width in layout units (wrap ignored
  // when the width is 0 or less), at a scale in pixels per unit.
  const TextLayout& layout_for(float width, float pixels_per_unit);
  // Size the text needs unwrapped, in layout units.
  Vec2 preferred_size();

  void draw(UiPainter& painter, const UiPlacement& placement) override;
  void on_loaded(LoadContext& ctx) override;

 private:
  std::string text_;
  // Parse cache.
  std::vector<RichSpan> spans_;
  std::string parsed_text_;
  float parsed_size_ = -1;
  bool parsed_rich_ = true;
  std::string parsed_sheet_;
  bool parsed_ = false;
  // The icon sheet, looked up once per sheet name rather than every frame.
  const IconSheet* sheet();
  const IconSheet* sheet_ = nullptr;
  std::string sheet_for_;
  bool sheet_looked_up_ = false;
  // Layout cache.
  TextLayout layout_;
  TextLayoutKey layout_key_;
  bool laid_out_ = false;
};

}  // namespace mnau::platform
