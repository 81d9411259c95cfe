/*
 * Runs ray, line and circle casts and overlap queries against simple shapes whose hit distances
 * can be worked out by hand. The tests share a wall covering x 4 to 6 and y -1 to 1, and several
 * add shapes of their own. New shapes are queried straight away without a step, while a moved
 * collider is looked up only after one.
 */
#include <cmath>

#include "physics_fixture.h"

namespace mnau::test {
namespace {

class QueryTest : public PhysicsTest {
 protected:
  // A wall: box 2 x 2 centred at (5, 0).
  void SetUp() override {
    wall_node = node("stena", {5, 0});
    wall = &box(wall_node, {2, 2});
  }
  Node* wall_node = nullptr;
  BoxCollider2D* wall = nullptr;
};

TEST_F(QueryTest, RayFromOutsideHitsTheFaceAndFromInsideAtZero) {
  RaycastHit2D h = world().ray_cast({0, 0}, {1, 0}, 10);
  ASSERT_TRUE(h);
  EXPECT_EQ(h.collider, wall);
  // The near face is at x = 5 - 1 = 4, and on a ray of length 10 that is a fraction of 4 / 10 =
  // 0.4.
  EXPECT_NEAR(h.distance, 4.0f, 1e-4f);
  EXPECT_NEAR(h.fraction, 0.4f, 1e-5f);
  EXPECT_NEAR(h.point.x, 4.0f, 1e-4f);
  EXPECT_NEAR(h.normal.x, -1.0f, 1e-4f);
  // This ray ends 0.1 short of the face, and the next one points away from it.
  EXPECT_FALSE(world().ray_cast({0, 0}, {1, 0}, 3.9f));
  EXPECT_FALSE(world().ray_cast({0, 0}, {-1, 0}));

  // Starting inside: Box2D alone would miss the box entirely.
  h = world().ray_cast({5.5f, 0.5f}, {1, 0}, 0.1f);
  ASSERT_TRUE(h);
  EXPECT_EQ(h.collider, wall);
  // A start inside a shape is reported as the hit point itself, hence the exact comparisons.
  EXPECT_EQ(h.distance, 0.0f);
  EXPECT_EQ(h.point, (Vec2{5.5f, 0.5f}));
  h = world().line_cast({5.5f, 0.5f}, {5.6f, 0.5f});
  ASSERT_TRUE(h);
  EXPECT_EQ(h.distance, 0.0f);

  h = world().line_cast({5, 5}, {5, -5});
  ASSERT_TRUE(h);
  // The line comes from above, so it meets the top face at y = 1 and the normal points back up.
  EXPECT_NEAR(h.point.y, 1.0f, 1e-4f);
  EXPECT_NEAR(h.normal.y, 1.0f, 1e-4f);
}

TEST_F(QueryTest, LayerMasksSkipTransparentFxAndIgnoreRaycastByDefault) {
  Node* deco = node("dekoracia", {2, 0});
  deco->set_layer(Layers::kTransparentFX);
  auto& d = box(deco, {1, 4});
  Node* hidden = node("hidden", {0, 3});
  hidden->set_layer(Layers::kIgnoreRaycast);
  box(hidden, {1, 1});

  const uint32_t not_fx = ~(1u << Layers::kTransparentFX);
  // The decoration covers x 1.5 to 2.5, in front of the wall, so without a mask it is the first
  // hit.
  EXPECT_EQ(world().ray_cast({0, 0}, {1, 0}).collider, &d);
  EXPECT_EQ(world().ray_cast({0, 0}, {1, 0}, kInfiniteDistance, not_fx).collider, wall);
  EXPECT_EQ(world().line_cast({2, 0}, {2.1f, 0}, not_fx).collider, nullptr);  // inside the decoration only
  // No direction and no distance turn the cast into an overlap test at the start point.
  EXPECT_EQ(world().circle_cast({2, 0}, 0.15f, {}, 0, not_fx).collider, nullptr);
  EXPECT_EQ(world().circle_cast({2, 0}, 0.15f, {}, 0).collider, &d);
  // "Ignore Raycast" is skipped by casts unless asked for.
  EXPECT_FALSE(world().ray_cast({0, 5}, {0, -1}, 3));
  // The hidden box has its top at y = 3.5, only 1.5 below the start, so the ray is long enough and
  // the mask alone decides.
  EXPECT_TRUE(world().ray_cast({0, 5}, {0, -1}, 3, kAllLayers));

  // This ray passes below the hidden box, so even with all layers there are two hits, nearest
  // first.
  auto all = world().ray_cast_all({0, 0}, {1, 0}, 10, kAllLayers);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, &d);
  EXPECT_EQ(all[1].collider, wall);
  EXPECT_NEAR(all[1].distance, 4.0f, 1e-4f);
}

TEST_F(QueryTest, CircleCastOverlapsAtZeroAndSweepsToTheFirstTouch) {
  // Within 0.15 of the wall's face at x = 4: touching; further away: not.
  RaycastHit2D h = world().circle_cast({3.9f, 0}, 0.15f, {}, 0);
  ASSERT_TRUE(h);
  EXPECT_EQ(h.distance, 0.0f);
  EXPECT_NEAR(h.point.x, 4.0f, 1e-4f);
  EXPECT_FALSE(world().circle_cast({3.8f, 0}, 0.15f, {}, 0));
  EXPECT_EQ(world().overlap_circle({3.9f, 0}, 0.15f), wall);
  EXPECT_EQ(world().overlap_circle({3.8f, 0}, 0.15f), nullptr);

  h = world().circle_cast({0, 0}, 0.5f, {1, 0}, 10);
  ASSERT_TRUE(h);
  // The circle's centre stops one radius before the face, at 4 - 0.5 = 3.5, while the hit point
  // lies on the face itself.
  EXPECT_NEAR(h.distance, 3.5f, 0.01f);
  EXPECT_NEAR(h.centroid.x, 3.5f, 0.01f);
  EXPECT_NEAR(h.point.x, 4.0f, 0.01f);
  EXPECT_NEAR(h.normal.x, -1.0f, 1e-3f);
  EXPECT_FALSE(world().circle_cast({0, 0}, 0.5f, {1, 0}, 3.4f));
  // Passing just over the top corner.
  EXPECT_FALSE(world().circle_cast({0, 1.55f}, 0.5f, {1, 0}, 10));
  // The wall's top is at y = 1: from 1.55 the circle's lowest point is 1.05 and clears it, from
  // 1.45 it is 0.95 and hits.
  EXPECT_TRUE(world().circle_cast({0, 1.45f}, 0.5f, {1, 0}, 10));

  // Against a round shape the sweep stops at the touching distance too.
  Node* ball = node("ball", {0, -6});
  circle(ball, 1);
  h = world().circle_cast({-5, -6}, 0.5f, {1, 0}, 10);
  ASSERT_TRUE(h);
  // The centres are 1 + 0.5 = 1.5 apart when the circles touch, so the sweep covers 5 - 1.5 = 3.5.
  EXPECT_NEAR(h.distance, 3.5f, 0.005f);
}

TEST_F(QueryTest, QueriesSeeTriggersAndPointOverlaps) {
  Node* zone = node("zona", {-5, 0});
  auto& z = box(zone, {2, 2});
  z.set_trigger(true);
  EXPECT_EQ(world().ray_cast({0, 0}, {-1, 0}).collider, &z);
  EXPECT_EQ(world().overlap_point({-5, 0}), &z);
  world().queries_hit_triggers = false;
  EXPECT_FALSE(world().ray_cast({0, 0}, {-1, 0}));
  // Must be on again here, because the overlaps below count the trigger zone.
  world().queries_hit_triggers = true;

  // The circle reaches x = -4.1, just past the zone's edge at -4, and stays far from the wall.
  auto around = world().overlap_circle_all({-2.5f, 0}, 1.6f);
  ASSERT_EQ(around.size(), 1u);
  // Zone and wall both have a face 4 units from the origin, so a radius of 4.1 reaches both.
  around = world().overlap_circle_all({0, 0}, 4.1f);
  EXPECT_EQ(around.size(), 2u);
  // Moving a collider without a body moves its shape at the next step.
  wall_node->set_position(Vec3(20, 0, 0));
  step();
  EXPECT_EQ(world().overlap_point({5, 0}), nullptr);
  EXPECT_EQ(world().overlap_point({20, 0}), wall);
}

TEST_F(QueryTest, FreeFunctionsUseTheActiveScene) {
  EXPECT_EQ(physics2d::ray_cast({0, 0}, {1, 0}).collider, wall);
  EXPECT_EQ(physics2d::line_cast({0, 0}, {10, 0}).rigidbody(), nullptr);
  EXPECT_EQ(physics2d::overlap_point({5, 0}), wall);
}

}  // namespace
}  // namespace mnau::test
