// Framing the level between its corners, and the shake.
#include <gtest/gtest.h>

#include "core/menu.h"
#include "drawing/awesome_2d_camera.h"
#include "headless_game.h"
#include "platform/render/camera.h"

using namespace mnau;
using namespace mnau::game;
using platform::Node;

namespace {

// Plain copies of the camera's values, since the game and its camera are gone when frame_targets
// returns.
struct Framed {
  platform::Vec3 position;
  float size;
};

Framed frame_targets(int width, int height, platform::Vec2 a, platform::Vec2 b, bool destroy_first = false) {
  test::HeadlessGame::Options o;
  o.scene = "preloader";
  o.width = width;
  o.height = height;
  test::HeadlessGame g(o);
  auto& scene = g.engine().scenes().active();
  Node* cam = scene.find("Main Camera");
  // The component is added by the test, so the two or three nodes created below are all it has to
  // frame.
  auto& framing = cam->add_component<Awesome2DCamera>();
  Node* ta = scene.create_node("a");
  ta->set_position(platform::Vec3(a, 0));
  Node* tb = scene.create_node("b");
  tb->set_position(platform::Vec3(b, 0));
  if (destroy_first) {
    Node* gone = scene.create_node("gone");
    framing.targets = {gone, ta, tb};
    // The node is destroyed while it is still listed, and it stands first, so the living targets
    // are gathered after it.
    gone->destroy();
  } else {
    framing.targets = {ta, tb};
  }
  g.frames(2);
  return {cam->position(), cam->get_component<platform::Camera>()->orthographic_size};
}

TEST(CameraFraming, WidthOrHeightDecides) {
  Framed wide = frame_targets(1920, 1080, {0, 0}, {20, 10});
  EXPECT_NEAR(wide.position.x, 10, 1e-5);
  EXPECT_NEAR(wide.position.y, 5, 1e-5);
  EXPECT_FLOAT_EQ(wide.position.z, -10);
  // The box is one unit wider on each side: 20 + 2 = 22. At 16:9 that width needs a height of
  // 12.375, and half of it is 6.1875, or 99/16, more than the 6 that the height alone asks for.
  EXPECT_NEAR(wide.size, 99.0f / 16, 1e-4);

  EXPECT_NEAR(frame_targets(1600, 1200, {0, 0}, {20, 10}).size, 33.0f / 4, 1e-4);
  // Here the height wins: 30 + 2 = 32, half of it 16, while the width of 6 needs less than 2.
  EXPECT_NEAR(frame_targets(1920, 1080, {0, 0}, {4, 30}).size, 16, 1e-4);
}

TEST(CameraFraming, ADestroyedTargetResetsTheBoxGatheredSoFar) {
  // The gone target resets to (-1,-1)..(1,1); the others then widen it.
  Framed f = frame_targets(1920, 1080, {4, 0}, {6, 2}, true);
  // Box x from -1-1 to 6+1, y from -1-1 to 2+1.
  EXPECT_NEAR(f.position.x, 2.5f, 1e-5);
  // The middle of -2..3. Had the destroyed target been skipped, the centre would be (5, 1).
  EXPECT_NEAR(f.position.y, 0.5f, 1e-5);
}

TEST(CameraFraming, ShakesForItsDurationThenFramesExactly) {
  test::HeadlessGame::Options o;
  o.level = 1;
  test::HeadlessGame g(o);
  for (int i = 0; i < 60; ++i) g.frames(1);
  Node* cam = platform::Camera::main() ? &platform::Camera::main()->node() : nullptr;
  ASSERT_NE(cam, nullptr);
  platform::Vec3 rest = cam->position();
  _menu::zemetrasenie(0.2f, 0.1f);
  bool moved = false;
  // Eleven frames are about 0.183 s, so all of these samples fall inside the 0.2 s shake.
  for (int i = 0; i < 11; ++i) {
    g.frames(1);
    platform::Vec3 p = cam->position();
    float d = platform::Vec2::distance(p.xy(), rest.xy());
    EXPECT_LE(d, 0.1f + 1e-5);
    // One random offset may be close to nothing, so a single visible move among the eleven frames
    // is enough.
    moved = moved || d > 1e-4;
  }
  EXPECT_TRUE(moved);
  // 0.2 s is twelve frames, give or take the rounding of the countdown.
  g.frames(3);
  // Compared exactly: the shake must not be added up in the camera's position, or a small error
  // would remain after each one.
  EXPECT_EQ(cam->position(), rest);
}

}  // namespace
