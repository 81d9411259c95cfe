#pragma once
// What interface elements draw through. The drawing module implements it on the
// renderer; tests can record the calls.
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/math.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_layout.h"

namespace mnau::platform {

class UiPainter {
 public:
  virtual ~UiPainter() = default;
  // A plain quad (corners in screen pixels, as ScreenQuad orders them).
  virtual void draw_rect(const ScreenQuad& quad, Color color) = 0;
  // A picture from the art, rasterised at pixel_size (its whole size on the screen),
  // its part uv (0..1, y down from the top left) stretched over the quad.
  virtual void draw_picture(const std::string& path, Vec2 pixel_size, const ScreenQuad& quad, Rect uv,
                            Color color) = 0;
  // Natural size of a picture (its aspect matters), or nothing if it cannot be read.
  virtual std::optional<Vec2> picture_size(const std::string& path) = 0;
  // One run of text in one font, drawn over the quad.
  virtual void draw_text(std::string_view text, FontKey font, const ScreenQuad& quad, Color color) = 0;
  // A small picture that stands in text (an icon of the icon sheet), side pixels square.
  virtual void draw_icon(const std::string& path, int side, const ScreenQuad& quad, Color color) = 0;
  // Clipping to screen rectangles, nested (each one inside the previous).
  virtual void push_clip(const Rect& screen_rect) = 0;
  virtual void pop_clip() = 0;
};

}  // namespace mnau::platform
