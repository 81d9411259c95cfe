/*
 * Turns node trees under canvases into pixel rectangles and matrices, and answers where a node
 * stands from what that pass left behind. A layout runs top down: the canvas fixes its screen size
 * and scale, then each child's rectangle and matrix come from its parent's. Results are kept in
 * the RectTransforms, so placement and point conversions are only as fresh as the last layout.
 * Enabled canvases register themselves in a process-wide list, from which each engine's roots are
 * picked and sorted for drawing.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/component_cast.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"

namespace mnau::platform {
namespace {

std::vector<Canvas*>& enabled_canvases() {
  static std::vector<Canvas*> v;
  return v;
}
uint64_t g_enable_sequence = 0;

// Maps layout units, with their origin at the screen centre, to pixels from the bottom left. On a
// 1920x1080 screen at scale 1, (0, 0) lands on (960, 540).
Affine2 canvas_matrix(const Canvas& c) {
  Vec2 s = c.screen_size();
  return Affine2::trs(s * 0.5f, 0, {c.scale(), c.scale()});
}

Rect canvas_rect(const Canvas& c) {
  Vec2 size = c.size();
  return {size * -0.5f, size};
}

// The rectangle of a node without a RectTransform: its parent's size, centred on the
// node (as a rect transform stretched over the parent would be).
Rect plain_rect(const Node&, const Rect& parent_rect) { return {parent_rect.size * -0.5f, parent_rect.size}; }

}  // namespace

// Corners run bottom left, top left, top right, bottom right as seen with y up; code that draws
// the quad relies on this order.
ScreenQuad UiPlacement::quad(const Rect& local) const {
  Vec2 lo = local.min, hi = local.max();
  Vec2 pts[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
  ScreenQuad q;
  for (int i = 0; i < 4; ++i) q.corners[i] = to_screen(pts[i]);
  return q;
}

Vec2 UiPlacement::to_screen(Vec2 local) const {
  Vec2 c = to_canvas.apply(local);
  return canvas ? canvas->to_screen(c) : c;
}

Vec2 UiPlacement::from_screen(Vec2 screen) const {
  Vec2 c = canvas ? canvas->from_screen(screen) : screen;
  return to_canvas.inverse().apply(c);
}

// The lengths of the matrix's two columns, so rotating a node does not change its result.
Vec2 UiPlacement::pixels_per_unit() const {
  return {std::sqrt(to_canvas.a * to_canvas.a + to_canvas.b * to_canvas.b),
          std::sqrt(to_canvas.c * to_canvas.c + to_canvas.d * to_canvas.d)};
}

void Canvas::describe(FieldTable<Canvas>& t) {
  t.enumeration("scale_mode", &Canvas::scale_mode,
                {{"scale_with_screen_size", CanvasScaleMode::scale_with_screen_size},
                 {"constant_pixel_size", CanvasScaleMode::constant_pixel_size}})
      .field("reference_resolution", &Canvas::reference_resolution)
      .field("match_width_or_height", &Canvas::match_width_or_height)
      .field("scale_factor", &Canvas::scale_factor)
      .field("sorting_order", &Canvas::sorting_order)
      .range(-32768, 32767);
}

// At 2400x1080 against 1920x1080 with match 0.5, the logs are about 0.322 and 0, the blend is
// 0.161 and the scale about 1.118, giving a layout of roughly 2147x966 units.
float Canvas::scale_for(Vec2 screen) const {
  if (scale_mode == CanvasScaleMode::constant_pixel_size) return scale_factor > 0 ? scale_factor : 1;
  // Keeps zero and negative sizes away from the division and the logarithm.
  if (screen.x <= 0 || screen.y <= 0 || reference_resolution.x <= 0 || reference_resolution.y <= 0) return 1;
  float m = clamp01(match_width_or_height);
  float lw = std::log2(screen.x / reference_resolution.x);
  float lh = std::log2(screen.y / reference_resolution.y);
  return std::exp2(lw + (lh - lw) * m);
}

bool Canvas::is_root() const {
  for (Node* p = node().parent(); p; p = p->parent())
    if (p->get_component<Canvas>()) return false;
  return true;
}

// The number is taken anew on each enable, so a canvas switched off and on again draws above
// others of equal sorting order.
void Canvas::on_enable() {
  enable_sequence_ = ++g_enable_sequence;
  enabled_canvases().push_back(this);
}
void Canvas::on_disable() { std::erase(enabled_canvases(), this); }

// The list is shared by all engines, hence the filter. The result is a copy, which stays unchanged
// if canvases are enabled or disabled while a caller walks it.
std::vector<Canvas*> Canvas::root_canvases(const Engine* engine) {
  std::vector<Canvas*> out;
  for (Canvas* c : enabled_canvases())
    if (c->engine() == engine && c->is_root()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sorting_order != b->sorting_order) return a->sorting_order < b->sorting_order;
    return a->enable_sequence_ < b->enable_sequence_;
  });
  return out;
}

void Canvas::layout(Vec2 screen) { UiLayout::layout_canvas(*this, screen); }

void UiLayout::layout_all(Engine& engine) {
  Vec2 screen = engine.input().screen_size();
  for (Canvas* c : Canvas::root_canvases(&engine)) layout_canvas(*c, screen);
}

void UiLayout::layout_canvas(Canvas& canvas, Vec2 screen) {
  canvas.screen_ = screen;
  canvas.scale_ = canvas.scale_for(screen);
  Node& n = canvas.node();
  // A screen canvas sits where the screen is, whatever its parents do.
  if (!n.parent()) {
    Vec3 want(screen * 0.5f, n.local_position().z);
    if (!(n.local_position() == want)) n.set_local_position(want);
    Vec3 scale(canvas.scale_, canvas.scale_, 1);
    if (!(n.local_scale() == scale)) n.set_local_scale(scale);
    if (n.local_rotation() != 0) n.set_local_rotation(0);
  }
  Rect r = canvas_rect(canvas);
  if (auto* rt = n.get_component<RectTransform>()) {
    rt->rect_ = r;
    // Size, anchors and pivot are overwritten on each layout, so values set on a root canvas's own
    // RectTransform do not last.
    rt->size_delta = r.size;
    rt->anchor_min = rt->anchor_max = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    rt->to_canvas_ = canvas_matrix(canvas);
    rt->canvas_ = &canvas;
    rt->synced_ = false;
  }
  layout_children(n, canvas_matrix(canvas), r);
}

void UiLayout::layout_children(Node& parent, const Affine2& parent_to_canvas, const Rect& pr, bool hidden_too) {
  Canvas* canvas = nullptr;
  if (auto* prt = first_component<RectTransform>(parent)) canvas = prt->canvas_.get();
  if (!canvas) canvas = root_canvas_of(parent);
  for (size_t i = 0; i < parent.child_count(); ++i) {
    Node& n = *parent.child(i);
    // A skipped node takes its whole subtree with it, and their earlier results stay as they were.
    if (hidden_too ? !n.active_self() : !n.active_in_hierarchy()) continue;
    Rect rect = layout_node(n, canvas, parent_to_canvas, pr);
    if (auto* rt = first_component<RectTransform>(n))
      layout_children(n, rt->to_canvas_, rect, hidden_too);
    else
      layout_children(n, parent_to_canvas * n.local_matrix(), rect, hidden_too);
  }
}

Rect UiLayout::layout_node(Node& n, Canvas* canvas, const Affine2& parent_to_canvas, const Rect& pr) {
  auto* rt = first_component<RectTransform>(n);
  if (!rt) return plain_rect(n, pr);
  // Anchors are fractions of the parent's rectangle. With a parent 1920 wide starting at -960,
  // anchors 0 and 1 give -960 and 960, a span of 1920; a size_delta of -200 then leaves a width of
  // 1720.
  Vec2 amin = pr.min + Vec2{pr.size.x * rt->anchor_min.x, pr.size.y * rt->anchor_min.y};
  Vec2 amax = pr.min + Vec2{pr.size.x * rt->anchor_max.x, pr.size.y * rt->anchor_max.y};
  Vec2 span = amax - amin;
  // A rectangle squeezed below nothing is empty, not turned inside out.
  Vec2 size = span + rt->size_delta;
  size = {std::max(0.0f, size.x), std::max(0.0f, size.y)};
  Vec2 ref = amin + Vec2{span.x * rt->pivot.x, span.y * rt->pivot.y};
  Vec2 anchored = n.anchored_position();
  Vec2 local = n.local_position().xy();
  // Position can be set through the anchored position or the transform, and the values stored last
  // time tell which one moved. A changed anchored position wins, also when both changed.
  if (!rt->synced_ || !(anchored == rt->synced_anchored_)) {
    local = ref + anchored;
  } else if (!(local == rt->synced_local_)) {
    // With ref.x 100 and anchored.x 20 the node sits at 120; a tween to 150 makes anchored.x 50.
    anchored = local - ref;  // moved through its transform (a position tween)
    n.set_anchored_position(anchored);
  } else {
    // Neither moved, but the parent may have been resized and shifted ref, so the local position
    // is worked out again.
    local = ref + anchored;
  }
  if (!(n.local_position().xy() == local)) n.set_local_position(Vec3(local, n.local_position().z));
  rt->synced_anchored_ = anchored;
  rt->synced_local_ = local;
  rt->synced_ = true;
  Rect rect{Vec2{-rt->pivot.x * size.x, -rt->pivot.y * size.y}, size};
  rt->rect_ = rect;
  rt->canvas_ = canvas;
  // Must follow the position update above, since the local matrix is built from it.
  rt->to_canvas_ = parent_to_canvas * n.local_matrix();
  return rect;
}

void UiLayout::layout_hidden(Node& root) {
  // Down from the nearest ancestor the last layout placed, along the way to the root.
  std::vector<Node*> chain;
  Node* placed = nullptr;
  for (Node* n = &root; n; n = n->parent()) {
    auto* rt = first_component<RectTransform>(*n);
    // The root itself is passed over even if it has a placement, because that may date from before
    // it was hidden. Inactive ancestors are passed over for the same reason.
    if (n != &root && n->active_in_hierarchy() && rt && rt->canvas_) {
      placed = n;
      break;
    }
    chain.push_back(n);
  }
  if (!placed) return;
  auto* prt = first_component<RectTransform>(*placed);
  Canvas* canvas = prt->canvas_.get();
  Affine2 to_canvas = prt->to_canvas_;
  Rect rect = prt->rect_;
  // The chain was gathered from the root upwards, so it is walked backwards to have each parent
  // ready before its child.
  for (size_t i = chain.size(); i-- > 0;) {
    Node& n = *chain[i];
    rect = layout_node(n, canvas, to_canvas, rect);
    auto* rt = first_component<RectTransform>(n);
    to_canvas = rt ? rt->to_canvas_ : to_canvas * n.local_matrix();
  }
  layout_children(root, to_canvas, rect, true);
}

Canvas* UiLayout::root_canvas_of(const Node& node) {
  Canvas* found = nullptr;
  // Does not stop at the first hit: the last one found is the topmost, which nested canvases
  // belong to.
  for (const Node* n = &node; n; n = n->parent())
    if (auto* c = n->get_component<Canvas>()) found = c;
  return found;
}

UiPlacement UiLayout::placement(const Node& node) {
  UiPlacement p;
  if (auto* rt = node.get_component<RectTransform>(); rt && rt->canvas_) {
    p.to_canvas = rt->to_canvas_;
    p.rect = rt->rect_;
    p.canvas = rt->canvas_.get();
    return p;
  }
  // Walk down from the root canvas, using what the layout left on the way.
  std::vector<const Node*> chain;
  for (const Node* n = &node; n; n = n->parent()) chain.push_back(n);
  Canvas* canvas = root_canvas_of(node);
  if (!canvas) {
    // Without a canvas the world matrix stands in, the rectangle keeps its default and to_screen
    // returns the point with no y flip.
    p.to_canvas = node.world_matrix();
    return p;
  }
  p.canvas = canvas;
  size_t i = chain.size();
  while (i > 0 && chain[i - 1] != &canvas->node()) --i;
  if (i == 0) return p;
  --i;
  p.to_canvas = canvas_matrix(*canvas);
  p.rect = canvas_rect(*canvas);
  while (i > 0) {
    const Node* n = chain[--i];
    // A node that was laid out replaces whatever was accumulated so far; only nodes without such a
    // result are derived from their parent.
    if (auto* rt = n->get_component<RectTransform>(); rt && rt->canvas_) {
      p.to_canvas = rt->to_canvas_;
      p.rect = rt->rect_;
    } else {
      p.to_canvas = p.to_canvas * n->local_matrix();
      p.rect = plain_rect(*n, p.rect);
    }
  }
  return p;
}

}  // namespace mnau::platform
