/*
 * Edits a list of points and draws it as one polyline, with both the points and the width turned
 * into pixels.
 */
#include "platform/render/line_renderer.h"

#include "platform/engine/node.h"

namespace mnau::platform {

void LineRenderer::set_position_count(int n) {
  if (n < 0) n = 0;
  Vec2 fill = points.empty() ? Vec2{} : points.back();
  points.resize(static_cast<size_t>(n), fill);
}

void LineRenderer::set_position(int i, Vec2 p) {
  if (i < 0 || i >= position_count()) return;
  points[static_cast<size_t>(i)] = p;
}

void LineRenderer::draw(DrawContext& ctx) {
  if (points.size() < 2 || width <= 0) return;
  Affine2 m = use_world_space ? ctx.view().to_screen : ctx.view().to_screen * node().world_matrix();
  screen_.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) screen_[i] = m.apply(points[i]);
  // In node space the width follows the node's vertical scale alone: width 0.1, scale 2 and 100
  // pixels per unit give 20 pixels.
  float scale = use_world_space ? 1.0f : node().lossy_scale().y;
  ctx.draw_polyline(screen_, width * scale * ctx.view().pixels_per_unit, tint, loop);
}

}  // namespace mnau::platform
