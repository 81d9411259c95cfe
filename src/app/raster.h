#pragma once
// A plain pixel canvas for the tools' report pictures: filled boxes, thick lines, dots,
// pictures scaled in, and text in a built-in 5x7 pixel font (digits, letters - drawn
// as capitals - and . , - + = / : ( ) %), scaled by whole pixels.
#include <cstdint>
#include <string_view>

#include "platform/render/png_file.h"

namespace mnau::app {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Canvas {
 public:
  Canvas(int width, int height, Rgba background);

  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const platform::RgbaImage& image() const { return image_; }

  // Pixels outside the canvas are left out.
  void fill(int x, int y, int w, int h, Rgba c);
  void line(float x0, float y0, float x1, float y1, Rgba c, float thickness = 1);
  void dot(float x, float y, float radius, Rgba c);
  // Nearest-pixel scaling into the box, blended by the picture's alpha.
  void picture(const platform::RgbaImage& p, int x, int y, int w, int h);
  // Top-left at (x, y); upright, or turned a quarter anticlockwise (reading upwards,
  // (x, y) then the bottom-left).
  void text(int x, int y, std::string_view s, Rgba c, int scale, bool upwards = false);
  static int text_width(std::string_view s, int scale);
  static int text_height(int scale) { return 7 * scale; }

 private:
  void blend(int x, int y, Rgba c);
  platform::RgbaImage image_;
};

}  // namespace mnau::app
