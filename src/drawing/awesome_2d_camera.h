#pragma once
// Awesome2DCamera: after every frame, frames its target points (the level's corners)
// with margins, snapping without smoothing, and can shake for a while.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/node.h"

namespace mnau::platform {
class Camera;
}

namespace mnau::game {

// Left/top/right/bottom edges of the framed box (top > bottom in world units).
struct FramingBox {
  float left, top, right, bottom;
  float width() const { return right - left; }
  float height() const { return bottom - top; }  // negative, as the box is built top-down
  platform::Vec2 center() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

class Awesome2DCamera : public platform::Component {
  MNAU_COMPONENT(Awesome2DCamera)
 public:
  float shakeDuration = 0;
  float shakeAmount = 10;
  float velkost = 0;
  std::vector<platform::Ref<platform::Node>> targets;
  float boundingBoxPadding = 1;
  // Kept as settings for a later clamp and smoothing; nothing reads them.
  float minimumOrthographicSize = 5;
  float maximumOrthographicSize = 122;
  float zoomSpeed = 2;
  float extra_padding_top = 0;
  float extra_padding_bottom = 0;
  float extra_padding_left = 0;
  float extra_padding_right = 0;

  static void describe(platform::FieldTable<Awesome2DCamera>& t);

  void Start2();
  void nastav_velky_zoom();
  FramingBox CalculateTargetsBoundingBox() const;
  platform::Vec3 CalculateCameraPosition(const FramingBox& box) const;
  float CalculateOrthographicSize(const FramingBox& box) const;

 protected:
  void start() override { Start2(); }
  void late_update() override { nastav_velky_zoom(); }

 private:
  platform::Ref<platform::Camera> cam_;
};

}  // namespace mnau::game
