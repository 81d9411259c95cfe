#pragma once
// A picture in the world: a sprite drawn as a rectangle around the node's pivot,
// turned and scaled with the node.
#include "platform/render/sprite.h"
#include "platform/render/world_renderer.h"

namespace mnau::platform {

enum class SpriteDrawMode { simple, sliced };

class SpriteRenderer : public WorldRenderer {
  MNAU_COMPONENT(SpriteRenderer)
 public:
  Sprite sprite;
  // Drawing size in local units; (0, 0) takes the picture's own size / pixels_per_unit.
  Vec2 size{0, 0};
  float pixels_per_unit = 100;
  // Point of the rectangle at the node's origin, 0..1 from the bottom left.
  Vec2 pivot{0.5f, 0.5f};
  bool flip_x = false;
  bool flip_y = false;
  // Sliced: the picture's borders keep their own size (slice_border: the share of the
  // picture's width at the left and right, of its height at the top and bottom) and
  // only the middle stretches, so a capsule keeps round ends at any length.
  SpriteDrawMode draw_mode = SpriteDrawMode::simple;
  Vec2 slice_border{0.25f, 0.25f};

  static void describe(FieldTable<SpriteRenderer>& t) {
    describe_common(t);
    t.field("sprite", &SpriteRenderer::sprite)
        .field("size", &SpriteRenderer::size)
        .field("pixels_per_unit", &SpriteRenderer::pixels_per_unit)
        .field("pivot", &SpriteRenderer::pivot)
        .field("flip_x", &SpriteRenderer::flip_x)
        .field("flip_y", &SpriteRenderer::flip_y)
        .enumeration("draw_mode", &SpriteRenderer::draw_mode,
                     {{"simple", SpriteDrawMode::simple}, {"sliced", SpriteDrawMode::sliced}})
        .field("slice_border", &SpriteRenderer::slice_border);
  }

  // Size actually drawn, in local units (size, or the picture's own size).
  Vec2 drawn_size() const;
  // The four corners in world space: bottom left, bottom right, top right, top left.
  std::array<Vec2, 4> world_corners() const;
  void draw(DrawContext& ctx) override;

 private:
  // The picture's own size (pixels, or SVG units), read once per path; reading it is
  // what reports a missing file with this object's path.
  Vec2 natural_size(TextureCache& cache) const;
  Vec2 drawn_size(TextureCache* cache) const;
  void draw_sliced(DrawContext& ctx, const Affine2& to_screen, Vec2 size);
  mutable std::string checked_path_;
  mutable Vec2 natural_{};
};

}  // namespace mnau::platform
