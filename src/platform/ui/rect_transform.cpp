/*
 * Holds an interface node's rectangle and converts points between its own space and the screen.
 * The rectangle is the result of a layout pass, but resizing and copying also write it directly so
 * that it is right before the next pass. Conversions ask UiLayout for the node's placement at each
 * call.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/ui/canvas.h"

namespace mnau::platform {

Rect ScreenQuad::bounds() const {
  Vec2 lo = corners[0], hi = corners[0];
  for (const Vec2& c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return {lo, hi - lo};
}

void RectTransform::describe(FieldTable<RectTransform>& t) {
  t.field("anchor_min", &RectTransform::anchor_min)
      .field("anchor_max", &RectTransform::anchor_max)
      .field("pivot", &RectTransform::pivot)
      .field("size_delta", &RectTransform::size_delta);
}

void RectTransform::stretch_to_parent() {
  anchor_min = {0, 0};
  anchor_max = {1, 1};
  size_delta = {0, 0};
  node().set_anchored_position({0, 0});
}

Vec2 RectTransform::anchored_position() const { return node().anchored_position(); }
void RectTransform::set_anchored_position(Vec2 p) { node().set_anchored_position(p); }

// Example: a width of 300 with a delta of -20 means the anchors span 320, so asking for 200 sets
// the delta to -120. The rectangle is updated at once around the pivot, which stays at the origin:
// pivot 0.5 puts the left edge at -100.
void RectTransform::set_size(Vec2 size) {
  // The anchors' span stays; the size delta takes up the difference.
  Vec2 span = rect_.size - size_delta;
  size_delta = size - span;
  rect_.size = size;
  rect_.min = {-pivot.x * size.x, -pivot.y * size.y};
}

void RectTransform::force_layout() {
  Canvas* c = UiLayout::root_canvas_of(node());
  // A node outside any canvas has no layout to run.
  if (!c) return;
  Engine* e = engine();
  c->layout(e ? e->input().screen_size() : c->screen_size());
}

ScreenQuad RectTransform::screen_quad() const {
  UiPlacement p = UiLayout::placement(node());
  return p.quad(p.rect);
}

Vec2 RectTransform::screen_to_local(Vec2 screen) const { return UiLayout::placement(node()).from_screen(screen); }
Vec2 RectTransform::local_to_screen(Vec2 local) const { return UiLayout::placement(node()).to_screen(local); }

// The point is taken into the node's space first, so a rotated rectangle is tested by its true
// shape and not by its bounds.
bool RectTransform::contains_screen_point(Vec2 screen) const { return rect_.contains(screen_to_local(screen)); }

void RectTransform::on_copied_from(const Component& original, const CopyContext&) {
  // A copy keeps the original's place: its first layout must not mistake the copied
  // local position for a move.
  const auto& o = static_cast<const RectTransform&>(original);
  rect_ = o.rect_;
  synced_ = o.synced_;
  synced_anchored_ = o.synced_anchored_;
  synced_local_ = o.synced_local_;
}

}  // namespace mnau::platform
