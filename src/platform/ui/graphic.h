#pragma once
// Graphic: what every drawn interface element shares. A colour with alpha (tweened
// through Tintable) and whether pointer hits stop on it.
#include "platform/engine/component.h"
#include "platform/engine/tintable.h"
#include "platform/ui/canvas.h"

namespace mnau::platform {

class UiPainter;

class Graphic : public Component, public Tintable, public PointerPassive {
 public:
  Color color() const override { return color_; }
  void set_color(Color c) override { color_ = c; }
  float alpha() const { return color_.a; }
  void set_alpha(float a) { color_.a = a; }

  // Hits on this element stop here (and block the world behind it).
  bool raycast_target = true;

  // Shown: enabled on an active node.
  bool shown() const { return is_active_and_enabled(); }
  void set_shown(bool shown) { set_enabled(shown); }

  // Whether a point in screen pixels hits this element (after layout).
  virtual bool hit(Vec2 screen) const;
  // Draws the element; the placement is where the layout put its node.
  virtual void draw(UiPainter& painter, const UiPlacement& placement) = 0;

 protected:
  Color color_{1, 1, 1, 1};
};

// Clips the drawing and the pointer hits of everything below its node to its
// rectangle (its screen bounding box when rotated).
class RectMask : public Component, public PointerPassive {
  MNAU_COMPONENT(RectMask)
 public:
  static void describe(FieldTable<RectMask>&) {}
};

}  // namespace mnau::platform
