/*
 * Places a sprite's rectangle around its pivot and draws it through the texture cache. draw
 * settles the size in local units, carries it to the screen, drops what is tiny or off screen, and
 * then takes one of three ways: nine slices, a rotated copy, or a free quad when the axes are
 * skewed. The picture's own size is remembered between calls and shared by drawing, slicing and
 * the corner query. While a texture is still being made, nothing is drawn for that frame.
 */
#include "platform/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/render/renderer.h"

namespace mnau::platform {

// A remembered width of zero counts as not yet measured, so the cache is asked again even for the
// same path.
Vec2 SpriteRenderer::natural_size(TextureCache& cache) const {
  if (checked_path_ != sprite.path || natural_.x <= 0) {
    natural_ = cache.natural_size(sprite.path, {{}, "SpriteRenderer.sprite", &node()});
    checked_path_ = sprite.path;
  }
  return natural_;
}

// Without a cache the last measured size serves, which is zero before the first measurement. A 200
// by 100 picture with region width 0.5 at 100 pixels per unit comes out 1 by 1.
Vec2 SpriteRenderer::drawn_size(TextureCache* cache) const {
  // One non-zero component is enough to switch off the picture's own size: (2, 0) stays (2, 0).
  if (size.x != 0 || size.y != 0 || sprite.empty()) return size;
  Vec2 nat = natural_;
  if (cache) nat = natural_size(*cache);
  if (nat.x <= 0) return {};
  float ppu = pixels_per_unit > 0 ? pixels_per_unit : 100;
  return {nat.x * sprite.region.w / ppu, nat.y * sprite.region.h / ppu};
}

Vec2 SpriteRenderer::drawn_size() const {
  Renderer* r = engine() ? engine()->module<Renderer>() : nullptr;
  return drawn_size(r ? &r->textures() : nullptr);
}

std::array<Vec2, 4> SpriteRenderer::world_corners() const {
  Vec2 sz = drawn_size();
  Affine2 m = node().world_matrix();
  float x0 = -pivot.x * sz.x, x1 = (1 - pivot.x) * sz.x;
  float y0 = -pivot.y * sz.y, y1 = (1 - pivot.y) * sz.y;
  return {m.apply({x0, y0}), m.apply({x1, y0}), m.apply({x1, y1}), m.apply({x0, y1})};
}

void SpriteRenderer::draw(DrawContext& ctx) {
  if (sprite.empty() || tint.a <= 0) return;
  Vec2 sz = drawn_size(&ctx.textures());
  Affine2 s = ctx.view().to_screen * node().world_matrix();
  Vec2 ax = s.apply_vector({sz.x, 0}), ay = s.apply_vector({0, sz.y});
  float wpx = ax.length(), hpx = ay.length();
  if (wpx < 0.01f || hpx < 0.01f) return;
  Vec2 centre = s.apply({(0.5f - pivot.x) * sz.x, (0.5f - pivot.y) * sz.y});
  Vec2 screen = ctx.screen_size();
  // Half the extents of the upright box around the turned rectangle, for the off-screen test.
  float ex = (std::fabs(ax.x) + std::fabs(ay.x)) * 0.5f, ey = (std::fabs(ax.y) + std::fabs(ay.y)) * 0.5f;
  if (centre.x + ex < 0 || centre.y + ey < 0 || centre.x - ex > screen.x || centre.y - ey > screen.y) return;

  if (draw_mode == SpriteDrawMode::sliced) {
    draw_sliced(ctx, s, sz);
    return;
  }
  const RectF& uv = sprite.region;
  // The whole picture is rasterised, not just the region: a region 0.25 wide drawn 100 pixels wide
  // needs a picture 400 wide.
  TexturePtr tex = ctx.textures().art(sprite.path, art_pixel_size(wpx / uv.w), art_pixel_size(hpx / uv.h),
                                      {{}, "SpriteRenderer.sprite", &node()});
  if (!tex) return;  // being made
  // The cosine of the angle between the two screen axes, 0 when they are square to each other.
  float skew = Vec2::dot(ax, ay) / (wpx * hpx);
  if (std::fabs(skew) < 1e-3f) {
    // Plain rotated rectangle: the copy path is the fast one on every renderer.
    float angle = std::atan2(ax.y, ax.x) * kRad2Deg;
    // Unmirrored, the x axis points right and the y axis up, which gives a negative cross product.
    // Mirroring is passed on as a vertical flip, so it cancels out with flip_y.
    bool mirrored = Vec2::cross(ax, ay) > 0;  // screen y points down
    ctx.draw_texture(*tex, uv, {centre.x - wpx * 0.5f, centre.y - hpx * 0.5f, wpx, hpx}, angle, tint, flip_x,
                     flip_y != mirrored);
    return;
  }
  float x0 = -pivot.x * sz.x, x1 = (1 - pivot.x) * sz.x;
  float y0 = -pivot.y * sz.y, y1 = (1 - pivot.y) * sz.y;
  if (flip_x) std::swap(x0, x1);
  if (flip_y) std::swap(y0, y1);
  ctx.draw_texture_quad(*tex, uv,
                        {s.apply({x0, y1}), s.apply({x1, y1}), s.apply({x1, y0}), s.apply({x0, y0})}, tint);
}

void SpriteRenderer::draw_sliced(DrawContext& ctx, const Affine2& s, Vec2 sz) {
  const RectF& uv = sprite.region;
  Vec2 nat = natural_size(ctx.textures());
  float ppu = pixels_per_unit > 0 ? pixels_per_unit : 100;
  Vec2 border{std::clamp(slice_border.x, 0.0f, 0.5f), std::clamp(slice_border.y, 0.0f, 0.5f)};
  // Borders in local units, shrunk together when the sprite is smaller than both.
  float bx = border.x * nat.x * uv.w / ppu, by = border.y * nat.y * uv.h / ppu;
  float fx = std::fabs(sz.x), fy = std::fabs(sz.y);
  // A border of 0.5 units on a sprite 0.8 wide becomes 0.4, and the middle column shrinks to
  // nothing instead of overlapping.
  if (2 * bx > fx) bx = fx / 2;
  if (2 * by > fy) by = fy / 2;
  // Rasterise so that the borders are drawn 1:1.
  float scale_px = s.apply_vector({1, 0}).length() / ppu;
  float scale_py = s.apply_vector({0, 1}).length() / ppu;
  TexturePtr tex =
      ctx.textures().art(sprite.path, art_pixel_size(nat.x * scale_px), art_pixel_size(nat.y * scale_py),
                         {{}, "SpriteRenderer.sprite", &node()});
  if (!tex) return;
  float x0 = -pivot.x * sz.x, y0 = -pivot.y * sz.y;
  float xs[4] = {x0, x0 + bx, x0 + sz.x - bx, x0 + sz.x};
  float ys[4] = {y0 + sz.y, y0 + sz.y - by, y0 + by, y0};  // top row first
  float us[4] = {uv.x, uv.x + border.x * uv.w, uv.x + (1 - border.x) * uv.w, uv.x + uv.w};
  float vs[4] = {uv.y, uv.y + border.y * uv.h, uv.y + (1 - border.y) * uv.h, uv.y + uv.h};
  // Flipping swaps the texture coordinates and leaves the positions alone, so the border widths
  // stay where they are.
  if (flip_x) std::swap(us[0], us[3]), std::swap(us[1], us[2]);
  if (flip_y) std::swap(vs[0], vs[3]), std::swap(vs[1], vs[2]);
  Vertex v[16];
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) v[j * 4 + i] = Vertex(s.apply({xs[i], ys[j]}), tint, {us[i], vs[j]});
  int idx[54];
  int k = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Top left vertex of the cell in the 4 by 4 grid; a + 4 lies one row down. Nine cells of two
      // triangles fill the 54 indices.
      int a = j * 4 + i;
      for (int q : {a, a + 1, a + 5, a, a + 5, a + 4}) idx[k++] = q;
    }
  ctx.draw_geometry(tex.get(), v, idx);
}

}  // namespace mnau::platform
