#pragma once
// A sprite: a picture file below the assets folder and the part of it to show.
// In content either a path string ("art/cat/eye.svg") or
// {"path": "art/ui/atlas.svg", "region": [x, y, w, h]} with the region in 0..1 of the
// picture, origin top left.
#include <string>

#include "platform/engine/fields.h"
#include "platform/render/draw_context.h"

namespace mnau::platform {

struct Sprite {
  std::string path;
  RectF region{0, 0, 1, 1};
  bool empty() const { return path.empty(); }
  bool operator==(const Sprite&) const = default;
};

void load_sprite(Sprite& s, const Json& j, LoadContext& ctx);

template <>
struct FieldCodec<Sprite> {
  static void load(Sprite& v, const Json& j, LoadContext& ctx) { load_sprite(v, j, ctx); }
  static void copy(const Sprite& s, Sprite& d, const CopyContext&) { d = s; }
};

// Rectangle fields in content: [x, y, w, h].
void load_rect(RectF& r, const Json& j, LoadContext& ctx);
template <>
struct FieldCodec<RectF> {
  static void load(RectF& v, const Json& j, LoadContext& ctx) { load_rect(v, j, ctx); }
  static void copy(const RectF& s, RectF& d, const CopyContext&) { d = s; }
};

// Pixel size to rasterise art at for a drawing `pixels` tall on screen: rounded up to
// a few steps per octave so zooming does not rasterise every frame, capped at 4096.
int art_pixel_size(float pixels);

}  // namespace mnau::platform
