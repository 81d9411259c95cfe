#pragma once
// RectTransform: the rectangle of an interface node, placed relative to its parent's
// rectangle by anchors, a pivot, the node's anchored position and a size delta.
//
// Interface space is the canvas's: x right, y up, one unit is one screen pixel, the
// origin at the bottom left of the screen (so a node's world position under a canvas
// that is a scene root is in screen pixels). The layout pass keeps the node's local
// position and its anchored position in step: whichever of the two was changed since
// the last pass wins (the anchored position when both were).
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace mnau::platform {

class Canvas;

// Components that never take pointer events themselves: a hit on their node passes
// up to the nearest ancestor with a component that may (a button under its label).
class PointerPassive {
 public:
  virtual ~PointerPassive() = default;
};


// Axis-aligned rectangle: min corner and size.
struct Rect {
  Vec2 min{};
  Vec2 size{};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
};

// The four corners of a transformed rectangle in screen pixels (origin top left, y
// down): bottom-left, top-left, top-right, bottom-right of the rectangle.
struct ScreenQuad {
  Vec2 corners[4];
  Rect bounds() const;
};

class RectTransform : public Component, public PointerPassive {
  MNAU_COMPONENT(RectTransform)
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 size_delta{100, 100};

  static void describe(FieldTable<RectTransform>& t);

  // Convenience for code: stretch to the parent with margins of 0.
  void stretch_to_parent();
  void set_anchors(Vec2 min, Vec2 max) { anchor_min = min, anchor_max = max; }
  Vec2 anchored_position() const;
  void set_anchored_position(Vec2 p);

  // --- results of the last layout pass ---
  // The rectangle in the node's own space (the pivot at the origin).
  Rect rect() const { return rect_; }
  Vec2 size() const { return rect_.size; }
  // Sets the size along one axis, keeping the anchors (like resizing in an editor).
  void set_size(Vec2 size);

  // Runs the layout of this node's whole canvas now (it runs on its own at the start
  // of each frame and before drawing).
  void force_layout();
  ScreenQuad screen_quad() const;
  // Whether a point in screen pixels lies inside the rectangle.
  bool contains_screen_point(Vec2 screen) const;
  // Screen pixels to the node's own space and back.
  Vec2 screen_to_local(Vec2 screen) const;
  Vec2 local_to_screen(Vec2 local) const;

  void on_copied_from(const Component& original, const CopyContext& ctx) override;

 private:
  friend class UiLayout;
  Rect rect_{{-50, -50}, {100, 100}};
  // Node values written by the last layout pass, to see which one changed since.
  Vec2 synced_anchored_{}, synced_local_{};
  bool synced_ = false;
  Affine2 to_canvas_{};
  Ref<Canvas> canvas_;
};

}  // namespace mnau::platform
