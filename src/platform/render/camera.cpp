/*
 * Converts points between world, viewport and screen space, with the viewport as the step between
 * the other two. Enabled cameras share one list, whose front is the main camera.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"

namespace mnau::platform {
namespace {
std::vector<Camera*>& enabled_cameras() {
  static std::vector<Camera*> v;
  return v;
}
}  // namespace

Camera* Camera::main() {
  auto& v = enabled_cameras();
  return v.empty() ? nullptr : v.front();
}

void Camera::on_enable() { enabled_cameras().push_back(this); }
// The rest keep their order, so the next one enabled becomes main; a camera enabled again goes to
// the back.
void Camera::on_disable() { std::erase(enabled_cameras(), this); }

Vec2 Camera::screen_size() const {
  Engine* e = engine();
  return e ? e->input().screen_size() : Vec2{1920, 1080};
}

// A screen without height gets 16:9 instead of a division by zero.
float Camera::aspect() const {
  Vec2 s = screen_size();
  return s.y > 0 ? s.x / s.y : 16.0f / 9.0f;
}

Vec2 Camera::world_to_viewport(Vec2 world) const {
  Vec2 c = node().position().xy();
  Vec2 h = half_extents();
  return {(world.x - c.x) / (2 * h.x) + 0.5f, (world.y - c.y) / (2 * h.y) + 0.5f};
}

Vec2 Camera::viewport_to_world(Vec2 v) const {
  Vec2 c = node().position().xy();
  Vec2 h = half_extents();
  return {c.x + (v.x - 0.5f) * 2 * h.x, c.y + (v.y - 0.5f) * 2 * h.y};
}

// On a 1920x1080 screen, viewport (0.5, 0.75) becomes pixel (960, 270).
Vec2 Camera::world_to_screen(Vec2 world) const {
  Vec2 v = world_to_viewport(world);
  Vec2 s = screen_size();
  return {v.x * s.x, (1 - v.y) * s.y};
}

Vec2 Camera::screen_to_world(Vec2 screen) const {
  Vec2 s = screen_size();
  return viewport_to_world({screen.x / s.x, 1 - screen.y / s.y});
}

void register_camera_component() { TypeRegistry::global().add<Camera>(); }

}  // namespace mnau::platform
