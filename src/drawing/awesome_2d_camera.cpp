/*
 * Each late update gathers the targets into a padded box, centres the camera on it and sizes the
 * view to fit. Start2 must have found a camera first, otherwise framing is skipped. Position and
 * size are recomputed from the targets, so shake offsets never accumulate. _menu::zemetrasenie
 * starts a shake by writing the component's duration and amount, which the next framing pass uses.
 */
#include "drawing/awesome_2d_camera.h"

#include <cmath>
#include <limits>

#include "core/menu.h"
#include "core/scene_lookup.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"

namespace mnau::game {

using namespace platform;

void Awesome2DCamera::describe(FieldTable<Awesome2DCamera>& t) {
  t.field("shakeDuration", &Awesome2DCamera::shakeDuration)
      .field("shakeAmount", &Awesome2DCamera::shakeAmount)
      .field("targets", &Awesome2DCamera::targets)
      .field("boundingBoxPadding", &Awesome2DCamera::boundingBoxPadding)
      .field("minimumOrthographicSize", &Awesome2DCamera::minimumOrthographicSize)
      .field("maximumOrthographicSize", &Awesome2DCamera::maximumOrthographicSize)
      .field("zoomSpeed", &Awesome2DCamera::zoomSpeed)
      .field("extra_padding_top", &Awesome2DCamera::extra_padding_top)
      .field("extra_padding_bottom", &Awesome2DCamera::extra_padding_bottom)
      .field("extra_padding_left", &Awesome2DCamera::extra_padding_left)
      .field("extra_padding_right", &Awesome2DCamera::extra_padding_right);
}

void Awesome2DCamera::Start2() {
  cam_ = Camera::main();
  if (cam_) velkost = cam_->orthographic_size;
}

FramingBox Awesome2DCamera::CalculateTargetsBoundingBox() const {
  constexpr float inf = std::numeric_limits<float>::infinity();
  float min_x = inf, min_y = inf, max_x = -inf, max_y = -inf;
  for (const auto& t : targets) {
    // Earlier points are lost while later ones still widen the square: (5, 5), a destroyed target,
    // then (3, 0) give x -1..3 and y -1..1.
    if (!t) {
      // A destroyed target resets what was gathered so far to a unit square.
      min_x = min_y = -1;
      max_x = max_y = 1;
      continue;
    }
    Vec3 p = t->position();
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
  }
  return {min_x - extra_padding_left - boundingBoxPadding, max_y + extra_padding_top + boundingBoxPadding,
          max_x + extra_padding_right + boundingBoxPadding, min_y - extra_padding_bottom - boundingBoxPadding};
}

Vec3 Awesome2DCamera::CalculateCameraPosition(const FramingBox& box) const {
  Vec2 c = box.center();
  return {c.x, c.y, -10};
}

float Awesome2DCamera::CalculateOrthographicSize(const FramingBox& box) const {
  Vec2 corner = cam_->world_to_viewport({box.right, box.top});
  // A wide box is fitted by its width, converted through the aspect: width 32 at aspect 1.6 gives
  // 10. height() is negative, hence fabs below.
  if (corner.x >= corner.y) return std::fabs(box.width()) / cam_->aspect() * 0.5f;
  return std::fabs(box.height()) * 0.5f;
}

void Awesome2DCamera::nastav_velky_zoom() {
  if (!cam_) return;
  if (targets.empty()) {
    for (const char* path : {"prvky/prvky02/svengovac", "prvky/prvky02/arc"}) targets.emplace_back(find_object(path));
  }
  Vec3 shake{};
  if (shakeDuration > 0) {
    Random& rnd = engine()->random();
    Vec2 p;
    // Draws again until the point lies inside the unit circle, so no direction is favoured and the
    // offset is at most shakeAmount long.
    do {
      p = {rnd.range(-1.0f, 1.0f), rnd.range(-1.0f, 1.0f)};
    } while (p.length_squared() > 1);
    shake = Vec3(p * shakeAmount, 0);
    shakeDuration -= engine()->time().delta();
  }
  FramingBox box = CalculateTargetsBoundingBox();
  // Moved before sizing, because CalculateOrthographicSize projects the box corner through this
  // camera.
  cam_->node().set_position(CalculateCameraPosition(box) + shake);
  cam_->orthographic_size = CalculateOrthographicSize(box);
}

// A new call replaces whatever shake time is left instead of adding to it.
void _menu::zemetrasenie(float trvanie, float sila) {
  Camera* cam = Camera::main();
  if (!cam) return;
  if (auto* framing = cam->node().get_component<Awesome2DCamera>()) {
    framing->shakeDuration = trvanie;
    framing->shakeAmount = sila;
  }
}

}  // namespace mnau::game
