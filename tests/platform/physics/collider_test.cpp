#include <box2d/b2_common.h>

#include <cmath>

#include "physics_fixture.h"

namespace mnau::test {
namespace {

TEST_F(PhysicsTest, ChildColliderMovesToParentBodyWhenItsOwnBodyGoes) {
  Node* parent = node("ciara", {0, 5});
  auto& prb = body(parent);
  box(parent, {2, 0.2f});
  Node* copy = node("copy", {0, 0}, parent);
  copy->set_local_position(Vec3(0, 0, 0));
  auto& crb = body(copy);
  auto& cbox = box(copy, {1, 1});
  EXPECT_EQ(cbox.attached_rigidbody(), &crb);

  crb.destroy();
  EXPECT_EQ(cbox.attached_rigidbody(), &crb);  // until the end of the frame
  engine.frame(0);  // ends the frame without a physics step, as a copy made in update does
  EXPECT_EQ(cbox.attached_rigidbody(), &prb);
  EXPECT_EQ(prb.attached_colliders().size(), 2u);
  // The child's shape now rides on the parent: it falls with it and keeps its place.
  step(20);
  EXPECT_LT(parent->position().y, 5.0f);
  EXPECT_NE(world().overlap_point(parent->position().xy()), nullptr);
  EXPECT_EQ(copy->position().y, parent->position().y);

  // Without any body the colliders stay where they are, on the ground body.
  prb.destroy();
  step();
  EXPECT_EQ(cbox.attached_rigidbody(), nullptr);
  Vec2 p = parent->position().xy();
  step(20);
  EXPECT_EQ(parent->position().xy(), p);
  EXPECT_EQ(world().overlap_point(p + Vec2{0, 0.4f}), &cbox);
}

TEST_F(PhysicsTest, BodyAddedAboveTakesOverStaticColliders) {
  Node* parent = node("p", {0, 3});
  Node* child = node("c", {1, 3}, parent);
  auto& c = circle(child, 0.5f);
  EXPECT_EQ(c.attached_rigidbody(), nullptr);
  auto& rb = body(parent);
  EXPECT_EQ(c.attached_rigidbody(), &rb);
  step(30);
  EXPECT_LT(child->position().y, 3.0f);
}

TEST_F(PhysicsTest, ShapesFollowScaleAndPlaceRelativeToTheBody) {
  Node* n = node("b", {10, 0});
  n->set_local_scale(Vec3(2, 2, 1));
  body(n, BodyType::Kinematic);
  Node* child = node("c", {0, 0}, n);
  child->set_local_position(Vec3(1, 0, 0));
  auto& b = box(child, {1, 1});
  // Child at local x 1 under scale 2: centre at world x 12, two units wide.
  EXPECT_EQ(world().overlap_point({12.9f, 0.9f}), &b);
  EXPECT_EQ(world().overlap_point({13.1f, 0}), nullptr);
  EXPECT_EQ(world().overlap_point({10.9f, 0}), nullptr);
  // Moving the child relative to its body is seen at the next step.
  child->set_local_position(Vec3(-1, 0, 0));
  step();
  EXPECT_EQ(world().overlap_point({8, 0}), &b);
  EXPECT_EQ(world().overlap_point({12, 0}), nullptr);
  // So is a scale change of the body's node.
  n->set_local_scale(Vec3(1, 1, 1));
  step();
  EXPECT_EQ(world().overlap_point({9.6f, 0}), nullptr);
  EXPECT_EQ(world().overlap_point({9.4f, 0.4f}), &b);
}

TEST_F(PhysicsTest, CapsuleHasRoundEndsAndItsExactArea) {
  Node* n = node("cap", {0, 0});
  auto& rb = body(n);
  rb.set_use_auto_mass(true);
  auto& cap = n->add_component<CapsuleCollider2D>();
  cap.set_size({1, 3});
  EXPECT_EQ(cap.shape_count(), 1);
  EXPECT_EQ(world().overlap_point({0, 1.45f}), &cap);
  EXPECT_EQ(world().overlap_point({0.45f, 0}), &cap);
  EXPECT_EQ(world().overlap_point({0.45f, 1.45f}), nullptr);  // the rounded corner
  EXPECT_NEAR(rb.mass(), 2.0f + kPi * 0.25f, 1e-3f);
  // A segment capsule, as a drawn line is built: ends at a and b, 0.1 thick each side.
  cap.set_segment({0, 0}, {3, 4}, 0.1f);
  EXPECT_EQ(world().overlap_point({3, 4.09f}), &cap);
  EXPECT_EQ(world().overlap_point({1.5f, 2.0f}), &cap);
  EXPECT_EQ(world().overlap_point({3, 4.12f}), nullptr);
  EXPECT_EQ(world().overlap_point({1.6f, 1.9f}), nullptr);
  EXPECT_NEAR(rb.mass(), 5 * 0.2f + kPi * 0.01f, 1e-4f);
  // Queries see the rounded outline, not only its core.
  RaycastHit2D h = world().ray_cast({3, 6}, {0, -1}, 10);
  ASSERT_TRUE(h);
  EXPECT_NEAR(h.point.y, 4.1f, 1e-3f);  // the tip
  EXPECT_NEAR(h.normal.y, 1.0f, 1e-3f);
  h = world().ray_cast({-2, 1.5f}, {1, 0}, 10);  // across the middle, from the side
  ASSERT_TRUE(h);
  EXPECT_NEAR(h.point.x, 1.125f - 0.1f / 0.8f, 1e-3f);
  EXPECT_NEAR(world().circle_cast({3, 6}, 0.2f, {0, -1}, 10).distance, 6 - 4.1f - 0.2f, 2e-3f);
  EXPECT_EQ(world().overlap_circle({3, 4.25f}, 0.2f), &cap);
  EXPECT_EQ(world().overlap_circle({3, 4.35f}, 0.2f), nullptr);
}

TEST_F(PhysicsTest, CapsulesRestOnTheirRoundSide) {
  floor();
  Node* n = node("ciara", {0, 1});
  auto& rb = body(n);
  for (int i = 0; i < 5; ++i) n->add_component<CapsuleCollider2D>().set_segment({float(i), 0}, {float(i + 1), 0}, 0.1f);
  step(120);
  // Radius 0.1 above the floor, plus Box2D's collision skin of the floor box.
  EXPECT_NEAR(n->position().y, 0.1f + b2_polygonRadius, 0.005f);
  EXPECT_NEAR(n->rotation(), 0.0f, 0.1f);
  EXPECT_LT(rb.velocity().length(), 0.01f);
}

TEST_F(PhysicsTest, ConcavePolygonAndOpenEdge) {
  Node* n = node("L", {0, 0});
  auto& poly = n->add_component<PolygonCollider2D>();
  poly.set_points({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}});
  EXPECT_EQ(world().overlap_point({2.5f, 0.5f}), &poly);
  EXPECT_EQ(world().overlap_point({0.5f, 2.5f}), &poly);
  EXPECT_EQ(world().overlap_point({2, 2}), nullptr);  // in the notch

  Node* e = node("edge", {10, 0});
  e->add_component<EdgeCollider2D>().set_points({{-2, 0}, {0, -0.5f}, {2, 0}});
  Node* ball = node("ball", {10, 2});
  body(ball);
  circle(ball, 0.25f);
  step(120);
  EXPECT_NEAR(ball->position().x, 10.0f, 0.05f);
  EXPECT_NEAR(ball->position().y, -0.25f, 0.05f);
}

TEST_F(PhysicsTest, LayerMatrixAndLayerChanges) {
  PhysicsSettings::global().set_layers_collide(Layers::kDefault, 4, false);  // "Water"
  floor();
  Node* a = node("a", {0, 2});
  a->set_layer(4);
  body(a);
  box(a, {1, 1});
  step(60);
  EXPECT_LT(a->position().y, -1.0f);  // fell through the floor
  // Back above the floor on a colliding layer: it lands.
  a->set_layer(Layers::kTransparentFX);
  a->set_position(Vec3(0, 2, 0));
  a->get_component<RigidBody2D>()->set_velocity({});
  step(90);
  EXPECT_NEAR(a->position().y, 0.5f, 0.05f);
  // Changing the layer of a resting body drops it: the contact is looked at again.
  a->set_layer(4);
  step(30);
  EXPECT_LT(a->position().y, 0.0f);
}

TEST_F(PhysicsTest, IgnoredPairsStopCollidingEvenWhenAlreadyTouching) {
  Node* f = floor();
  auto& fc = *f->get_component<BoxCollider2D>();
  Node* a = node("a", {0, 1});
  body(a);
  auto& ac = box(a, {1, 1});
  Node* b = node("b", {3, 1});
  body(b);
  box(b, {1, 1});
  step(60);
  EXPECT_NEAR(a->position().y, 0.5f, 0.05f);
  physics2d::ignore_collision(ac, fc);
  EXPECT_TRUE(physics2d::is_collision_ignored(fc, ac));
  step(30);
  EXPECT_LT(a->position().y, 0.0f);
  EXPECT_NEAR(b->position().y, 0.5f, 0.05f);  // only that pair
  physics2d::ignore_collision(ac, fc, false);
  EXPECT_FALSE(physics2d::is_collision_ignored(ac, fc));
}

// A repeated copy of a body's shapes on another layer: no contact twice, but the one a
// layer the original does not reach would make, and queries see it as usual.
TEST_F(PhysicsTest, RepeatingColliderPairsOnlyWhereTheOriginalLayerDoesNot) {
  constexpr int kWater = 4;
  Node* f = floor();
  f->set_layer(kWater);
  Node* a = node("a", {0, 0.49f});
  a->set_layer(Layers::kTransparentFX);
  body(a);
  box(a, {1, 1});
  Node* copy = node("copy", {0, 0.49f}, a);  // Default, on a's body
  box(copy, {1, 1}).set_repeats_layer(Layers::kTransparentFX);
  step();
  EXPECT_EQ(world().contact_stats().contacts, 1);
  EXPECT_NEAR(a->position().y, 0.49f, 0.02f);
  // The original's layer no longer meets the floor's, Default still does: the copy holds it.
  world().set_layers_collide(Layers::kTransparentFX, kWater, false);
  step(30);
  EXPECT_EQ(world().contact_stats().contacts, 1);
  EXPECT_NEAR(a->position().y, 0.5f, 0.05f);
  EXPECT_NE(physics2d::overlap_point({0, 0.5f}, 1u << Layers::kDefault), nullptr);
}

}  // namespace
}  // namespace mnau::test
