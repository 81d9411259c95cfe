#pragma once
// A polyline of constant width in world units, in world space or in the node's space.
#include <vector>

#include "platform/render/world_renderer.h"

namespace mnau::platform {

class LineRenderer : public WorldRenderer {
  MNAU_COMPONENT(LineRenderer)
 public:
  std::vector<Vec2> points;
  float width = 0.1f;
  bool use_world_space = true;
  bool loop = false;

  static void describe(FieldTable<LineRenderer>& t) {
    describe_common(t);
    t.field("points", &LineRenderer::points)
        .field("width", &LineRenderer::width)
        .field("use_world_space", &LineRenderer::use_world_space)
        .field("loop", &LineRenderer::loop);
  }

  int position_count() const { return static_cast<int>(points.size()); }
  // Growing keeps the last point for the new ones (the origin when empty).
  void set_position_count(int n);
  void set_position(int i, Vec2 p);
  void set_position(int i, Vec3 p) { set_position(i, p.xy()); }
  Vec2 get_position(int i) const { return points.at(static_cast<size_t>(i)); }

  void draw(DrawContext& ctx) override;

 private:
  std::vector<Vec2> screen_;
};

}  // namespace mnau::platform
