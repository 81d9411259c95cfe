#pragma once
// Image: a picture (an SVG or PNG from the art, rasterised at its size on the screen)
// or, without one, a plain rectangle, tinted by its colour. A horizontal fill shows only
// the share fill_amount of it, from the left (or the right) edge.
#include <optional>
#include <string>

#include "platform/ui/graphic.h"

namespace mnau::platform {

enum class FillMethod { none, horizontal };
enum class FillOrigin { left, right };

class Image : public Graphic {
  MNAU_COMPONENT(Image)
 public:
  // Path below the assets folder ("art/ui/button.svg"); empty: a plain rectangle.
  std::string sprite;
  FillMethod fill_method = FillMethod::none;
  FillOrigin fill_origin = FillOrigin::left;
  bool preserve_aspect = false;

  static void describe(FieldTable<Image>& t);

  bool has_sprite() const { return !sprite.empty(); }
  void set_sprite(std::string path) { sprite = std::move(path); }
  float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float v) { fill_amount_ = clamp01(v); }

  // Where the picture goes in the node's space and which part of it (uv 0..1, from the
  // top left): the whole rectangle, fitted to the picture's aspect (width / height)
  // when asked, cut by the fill.
  struct Geometry {
    Rect rect;
    Rect uv;
  };
  Geometry geometry(const Rect& rect, float picture_aspect) const;

  void draw(UiPainter& painter, const UiPlacement& placement) override;
  // A picture named in content must exist (one set later by code may be missing: the
  // image then stays empty, with one error line).
  void on_loaded(LoadContext& ctx) override;

 private:
  Rect fitted(const Rect& rect, float aspect) const;
  // The picture's own size, asked once per sprite path rather than every frame.
  std::optional<Vec2> natural_size(UiPainter& painter);
  float fill_amount_ = 1;
  std::string sized_sprite_;
  std::optional<Vec2> natural_;
  bool sized_ = false;
};

}  // namespace mnau::platform
