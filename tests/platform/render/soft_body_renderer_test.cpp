// The cat's look: a soft body's deformed, textured mesh on screen.
#include "platform/render/soft_body_renderer.h"

#include "platform/softbody/soft_body.h"
#include "render_fixture.h"

namespace mnau::platform::test {
namespace {

TEST_F(RenderFixture, SoftBodyMeshFollowsTheRing) {
  Camera& cam = add_camera();
  Node* n = scene().create_node("macka1");
  n->set_local_position({1, 1, 0});
  n->set_active(false);  // the ring is built from the settings when it wakes
  auto& body = n->add_component<SoftBody>();
  body.radius = 1.5f;
  body.gravity_scale = 0;
  n->set_active(true);
  auto& look = n->add_component<SoftBodyRenderer>();
  // Red on the left half of the rest shape, green on the right.
  look.texture.path = "art/split.svg";
  auto s = frame();
  ASSERT_TRUE(body.built());
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0.2f, 1})), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({1.8f, 1})), (Rgb{0, 255, 0}));
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({1, 2.9f})), (Rgb{0, 0, 0}));

  // Squash the ring flat: the picture goes with it.
  for (int i = 0; i < body.point_count_built(); ++i) {
    PointMass p = body.point_mass_at(i);
    p.position = {p.position.x, 1 + (p.position.y - 1) * 0.3f};
    p.velocity = {};
    body.set_point_mass(i, p);
  }
  s = renderer->render_to_surface();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({1, 2})), (Rgb{0, 0, 0}));
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0.2f, 1})), (Rgb{255, 0, 0}));

  body.set_enabled(false);  // no ring, nothing drawn
  s = renderer->render_to_surface();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0.2f, 1})), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace mnau::platform::test
