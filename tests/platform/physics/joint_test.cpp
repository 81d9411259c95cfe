#include <cmath>

#include "physics_fixture.h"

namespace mnau::test {
namespace {

// A held object: frozen until the release, then its slider is switched on and it may
// only slide along the joint's line, within its limits.
TEST_F(PhysicsTest, SliderJointSwitchedOnLater) {
  Node* n = node("zastav_plosina", {0, 5});
  auto& rb = body(n);
  box(n, {1, 0.5f});
  auto& slider = n->add_component<SliderJoint2D>();
  slider.set_enabled(false);
  slider.angle = 30;
  slider.use_limits = true;
  slider.lower_translation = -2;
  slider.upper_translation = 0;
  rb.set_constraints(kFreezeAll);
  step(30);
  EXPECT_FALSE(slider.has_joint());
  EXPECT_EQ(n->position(), Vec3(0, 5, 0));

  rb.set_constraints(kFreezeNone);
  slider.set_enabled(true);
  EXPECT_TRUE(slider.has_joint());
  step(120);
  // Gravity pulls it down the 30 degree line to the lower limit, 2 units away.
  Vec2 p = n->position().xy();
  const float c = std::cos(30 * kDeg2Rad), s = std::sin(30 * kDeg2Rad);
  EXPECT_NEAR(p.x, -2 * c, 0.02f);
  EXPECT_NEAR(p.y, 5 - 2 * s, 0.02f);
  EXPECT_NEAR(n->rotation(), 0.0f, 0.1f);
  EXPECT_NEAR(slider.joint_translation(), -2.0f, 0.02f);

  slider.set_enabled(false);
  EXPECT_FALSE(slider.has_joint());
  step(30);
  EXPECT_LT(n->position().y, p.y - 0.5f);  // free again
}

TEST_F(PhysicsTest, SliderToAConnectedBodyAndItsReturn) {
  Node* base = node("base", {0, 0});
  auto& brb = body(base, BodyType::Kinematic);
  box(base, {1, 1});
  Node* n = node("slide", {0, 2});
  auto& rb = body(n);
  rb.set_gravity_scale(0);
  box(n, {1, 1});
  auto& slider = n->add_component<SliderJoint2D>();
  slider.connected_body = &brb;
  slider.angle = 90;  // up and down only
  slider.refresh();   // settings changed after the joint was made
  ASSERT_TRUE(slider.has_joint());
  rb.set_velocity({3, 3});
  step(30);
  EXPECT_NEAR(n->position().x, 0.0f, 0.01f);
  EXPECT_GT(n->position().y, 2.5f);
  // The connected body's Box2D body goes away and comes back: the joint is made again.
  brb.set_enabled(false);
  EXPECT_FALSE(slider.has_joint());
  brb.set_enabled(true);
  step();
  EXPECT_TRUE(slider.has_joint());
}

}  // namespace
}  // namespace mnau::test
