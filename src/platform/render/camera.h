#pragma once
// Orthographic camera looking down the view axis. The orthographic size is half the
// visible height in world units; the aspect comes from the screen.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace mnau::platform {

class Camera : public Component {
  MNAU_COMPONENT(Camera)
 public:
  float orthographic_size = 5;
  Color background{0.2f, 0.2f, 0.25f, 1};
  // Set while something opaque covers the whole screen (a full-screen panel): the
  // world is not drawn behind it, which on a software rasteriser is most of a frame.
  bool world_covered = false;
  // The main camera is the enabled camera that became enabled first.
  static Camera* main();

  static void describe(FieldTable<Camera>& t) {
    t.field("orthographic_size", &Camera::orthographic_size).field("background", &Camera::background);
  }

  Vec2 screen_size() const;  // pixels
  float aspect() const;
  // Half extents of the view in world units.
  Vec2 half_extents() const { return {orthographic_size * aspect(), orthographic_size}; }
  Vec2 world_to_screen(Vec2 world) const;  // pixels, origin top left, y down
  Vec2 screen_to_world(Vec2 screen) const;
  // Viewport coordinates: (0,0) bottom left, (1,1) top right.
  Vec2 world_to_viewport(Vec2 world) const;
  Vec2 viewport_to_world(Vec2 viewport) const;

 protected:
  void on_enable() override;
  void on_disable() override;
};

void register_camera_component();

}  // namespace mnau::platform
