#pragma once
// Anything drawn with a colour (sprites, meshes, interface images and labels). Colour
// and alpha tweens, and "alpha of a node and everything under it", work through this.
#include "platform/engine/math.h"

namespace mnau::platform {

class Tintable {
 public:
  virtual ~Tintable() = default;
  virtual Color color() const = 0;
  virtual void set_color(Color c) = 0;
};

}  // namespace mnau::platform
