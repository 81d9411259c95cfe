/*
 * Draws a picture, or a plain coloured rectangle when no sprite is named, inside the rectangle the
 * layout gave the node. The rectangle is first shrunk to the picture's aspect if asked, then cut
 * to the fill amount together with its texture coordinates. The picture's natural size comes from
 * the painter and is remembered per sprite name.
 */
#include "platform/ui/image.h"

#include <nlohmann/json.hpp>

#include <SDL.h>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/ui/ui_painter.h"

namespace mnau::platform {

void Image::describe(FieldTable<Image>& t) {
  t.field("sprite", &Image::sprite)
      .field("color", &Image::color_)
      .field("raycast_target", &Image::raycast_target)
      .enumeration("fill_method", &Image::fill_method,
                   {{"none", FillMethod::none}, {"horizontal", FillMethod::horizontal}})
      .enumeration("fill_origin", &Image::fill_origin, {{"left", FillOrigin::left}, {"right", FillOrigin::right}})
      .custom(
          "fill_amount",
          [](Image& img, const Json& j, LoadContext& ctx) {
            if (!j.is_number()) ctx.fail("expected a number from 0 to 1, got " + j.dump());
            img.set_fill_amount(static_cast<float>(content_number(j, ctx)));
          },
          [](const Image& s, Image& d, const CopyContext&) { d.fill_amount_ = s.fill_amount_; })
      .field("preserve_aspect", &Image::preserve_aspect);
}

// Centres the largest rectangle of the given aspect: 200 x 100 with aspect 1 becomes 100 x 100,
// moved right by 50. An aspect of 0 leaves the rectangle as it is.
Rect Image::fitted(const Rect& r, float aspect) const {
  if (!preserve_aspect || aspect <= 0 || r.size.x <= 0 || r.size.y <= 0) return r;
  if (r.size.x / r.size.y > aspect) {
    float w = r.size.y * aspect;
    return {{r.min.x + (r.size.x - w) * 0.5f, r.min.y}, {w, r.size.y}};
  }
  float h = r.size.x / aspect;
  return {{r.min.x, r.min.y + (r.size.y - h) * 0.5f}, {r.size.x, h}};
}

Image::Geometry Image::geometry(const Rect& r, float aspect) const {
  Geometry g{fitted(r, aspect), {{0, 0}, {1, 1}}};
  if (fill_method == FillMethod::horizontal) {
    float f = fill_amount_;
    float w = g.rect.size.x;
    if (fill_origin == FillOrigin::right) {
      // Rectangle and texture are cut alike, so the picture is uncovered, not squeezed: width 100
      // filled to 0.25 from the right starts at 75 and shows u from 0.75 to 1.
      g.rect.min.x += w * (1 - f);
      g.uv.min.x = 1 - f;
    }
    g.rect.size.x = w * f;
    g.uv.size.x = f;
  }
  return g;
}

// Opens the file only to see that it is there, so a missing picture stops the load with its place
// in the content instead of showing up at drawing.
void Image::on_loaded(LoadContext& ctx) {
  if (sprite.empty()) return;
  Engine* e = engine() ? engine() : Engine::current_or_null();
  std::filesystem::path assets = e ? e->config().assets_dir : std::filesystem::path("assets");
  std::filesystem::path full = assets / sprite;
  SDL_RWops* rw = SDL_RWFromFile(full.string().c_str(), "rb");
  if (!rw) throw ContentError(ctx.file(), ctx.object_path(), "Image.sprite", "no picture at " + full.string());
  SDL_RWclose(rw);
}

std::optional<Vec2> Image::natural_size(UiPainter& painter) {
  // An empty answer is remembered too, so a picture without a size is not asked for again until
  // the sprite name changes.
  if (!sized_ || sized_sprite_ != sprite) {
    natural_ = painter.picture_size(sprite);
    sized_sprite_ = sprite;
    sized_ = true;
  }
  return natural_;
}

void Image::draw(UiPainter& painter, const UiPlacement& p) {
  if (color_.a <= 0) return;
  if (fill_method == FillMethod::horizontal && fill_amount_ <= 0) return;
  if (sprite.empty()) {
    painter.draw_rect(p.quad(geometry(p.rect, 0).rect), color_);
    return;
  }
  std::optional<Vec2> natural = natural_size(painter);
  if (!natural) return;
  float aspect = natural->y > 0 ? natural->x / natural->y : 1;
  Geometry g = geometry(p.rect, aspect);
  // Rasterised at the size of the whole picture on the screen, whatever the fill.
  Vec2 ppu = p.pixels_per_unit();
  // Taken before the fill is cut, so a moving bar keeps asking for one and the same raster size.
  Rect full = fitted(p.rect, aspect);
  Vec2 pixels{full.size.x * ppu.x, full.size.y * ppu.y};
  painter.draw_picture(sprite, pixels, p.quad(g.rect), g.uv, color_);
}

}  // namespace mnau::platform
