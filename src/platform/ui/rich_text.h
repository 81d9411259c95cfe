#pragma once
// Rich text: the inline tags of interface labels.
//   <size=70%> <size=40> <size=+10> <size=1.5em> ... </size>   font size
//   <color=yellow> <color=#rrggbb> <color=#rrggbbaa> <#rgb> ... </color>
//   <b> </b> <i> </i>                                           bold, italic
//   <sprite=N>                                                  icon N of the icon sheet
//   <br> and a line feed                                        line breaks
// Tag names are case-insensitive. A tag that is unknown or malformed is kept as text,
// as is one opened while 64 others are still open, and a closing tag with nothing open
// is dropped; nothing here ever fails, and the time taken grows with the text's length.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace mnau::platform {

struct RichSpan {
  enum class Kind { text, sprite, line_break };
  Kind kind = Kind::text;
  std::string text;  // UTF-8, text spans only
  int sprite = -1;   // sprite spans only
  float size = 0;    // font size in layout units
  std::optional<Color> color;  // none: the label's own colour
  bool bold = false;
  bool italic = false;

  bool operator==(const RichSpan&) const = default;
};

struct RichTextOptions {
  float base_size = 36;
  // Number of icons in the sheet; sprite tags outside 0..count-1 stay text. -1: unknown.
  int sprite_count = -1;
  // Off: everything is text (line feeds still break lines).
  bool rich = true;
};

// Spans in reading order; neighbouring text with the same style is merged.
std::vector<RichSpan> parse_rich_text(std::string_view text, const RichTextOptions& options = {});

// "yellow", "#ff0", "#ffcc00", "#ffcc0080" (optionally in double quotes).
std::optional<Color> parse_color(std::string_view value);

// Text without any recognised tags (what a plain label would show).
std::string strip_rich_text(std::string_view text, const RichTextOptions& options = {});

}  // namespace mnau::platform
