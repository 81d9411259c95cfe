#include <algorithm>
#include <cmath>

#include <box2d/b2_world.h>

#include "physics_fixture.h"

namespace mnau::test {
namespace {

class TriggerTest : public PhysicsTest {
 protected:
  // A static trigger zone 4 x 1 centred at the origin.
  void SetUp() override {
    zone = node("zona", {0, 0});
    zone_collider = &box(zone, {4, 1});
    zone_collider->set_trigger(true);
    logger(zone);
  }
  // A dynamic body "macka" with a concave outline (several shapes) on its child "telo".
  static std::vector<Vec2> outline(float h) {
    return {{-0.3f, -0.8f}, {0.3f, -0.8f}, {0.3f, h}, {0, 0.2f}, {-0.3f, h}};
  }
  Node* cat(Vec2 at) {
    Node* root = node("macka", at);
    auto& rb = body(root);
    rb.set_gravity_scale(0);
    Node* telo = node("telo", at, root);
    auto& shape = telo->add_component<PolygonCollider2D>();
    shape.set_points(outline(0.8f));
    EXPECT_GT(shape.shape_count(), 1);
    logger(root);
    logger(telo);
    return root;
  }
  Node* zone = nullptr;
  BoxCollider2D* zone_collider = nullptr;
};

TEST_F(TriggerTest, EnterAndLeaveOncePerPairForManyShapes) {
  Node* c = cat({0, 3});
  c->get_component<RigidBody2D>()->set_velocity({0, -3});
  std::vector<std::string> expected_enter{"zona:enter:telo", "macka:enter:zona", "telo:enter:zona"};
  for (int i = 0; i < 150; ++i) step();
  // Through the zone and out at the bottom: one enter and one leave on every side,
  // also on the body's node, which has no collider of its own.
  std::vector<std::string> expected = expected_enter;
  for (std::string s : expected_enter) expected.push_back(s.replace(s.find("enter"), 5, "exit"));
  std::vector<std::string> sorted_log = log;
  std::sort(sorted_log.begin(), sorted_log.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted_log, expected);
  EXPECT_LT(c->position().y, -2.0f);
}

TEST_F(TriggerTest, CallbacksComeAfterTheStepAndMayChangeTheWorld) {
  struct Grab final : Component {
    MNAU_COMPONENT(Grab)
   public:
    bool locked_inside = true;
    int calls = 0;
    void on_trigger_enter(Collider2D& other) override {
      ++calls;
      locked_inside = other.world()->b2world().IsLocked();
      // Game code may switch things off right away.
      other.attached_rigidbody()->set_simulated(false);
    }
  };
  auto& g = zone->add_component<Grab>();
  Node* c = cat({0, 3});
  c->get_component<RigidBody2D>()->set_velocity({0, -6});
  step(60);
  EXPECT_EQ(g.calls, 1);
  EXPECT_FALSE(g.locked_inside);
  // Switched out of the simulation inside the zone: it hangs there and leaves at once.
  EXPECT_GT(c->position().y, -1.0f);
  EXPECT_NE(std::find(log.begin(), log.end(), "zona:exit:telo"), log.end());
}

struct LeaveCase {
  const char* name;
  void (*act)(Node* cat);
};

class TriggerLeaveTest : public TriggerTest, public ::testing::WithParamInterface<LeaveCase> {};

// A pair that stops existing while it overlaps gets its leave, exactly once.
TEST_P(TriggerLeaveTest, LeaveWhenThePairEndsWhileInside) {
  Node* c = cat({0, 0});
  step(2);
  ASSERT_EQ(std::count(log.begin(), log.end(), "zona:enter:telo"), 1);
  log.clear();
  GetParam().act(c);
  step(3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "zona:exit:telo"), 1) << ::testing::PrintToString(log);
  EXPECT_EQ(std::count(log.begin(), log.end(), "zona:enter:telo"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerLeaveTest,
    ::testing::Values(
        LeaveCase{"collider_disabled", [](Node* c) { c->find("telo")->get_component<Collider2D>()->set_enabled(false); }},
        LeaveCase{"node_deactivated", [](Node* c) { c->find("telo")->set_active(false); }},
        LeaveCase{"collider_destroyed", [](Node* c) { c->find("telo")->get_component<Collider2D>()->destroy(); }},
        LeaveCase{"not_simulated", [](Node* c) { c->get_component<RigidBody2D>()->set_simulated(false); }},
        LeaveCase{"moved_away", [](Node* c) { c->set_position(Vec3(0, 10, 0)); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, RebuildingAShapeInsideGivesNoExtraEvents) {
  Node* c = cat({0, 0});
  step(2);
  log.clear();
  auto* shape = c->find("telo")->get_component<PolygonCollider2D>();
  for (int i = 0; i < 5; ++i) {
    shape->set_points(outline(0.5f + 0.1f * float(i)));
    step();
  }
  EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
}

// Box2D only looks at contacts of awake bodies: a zone moved around a body that has
// fallen asleep in it must neither lose nor miss it.
TEST_F(TriggerTest, MovingAZoneAroundASleepingBody) {
  Node* f = floor();
  f->set_position(Vec3(0, -2.5f, 0));
  zone->set_position(Vec3(0, -1.5f, 0));
  Node* crate = node("crate", {0, -1.5f});
  auto& rb = body(crate);
  box(crate, {0.8f, 0.8f});
  step(200);
  ASSERT_TRUE(rb.is_sleeping());
  ASSERT_EQ(log, (std::vector<std::string>{"zona:enter:crate"}));
  log.clear();
  zone->set_position(Vec3(0.3f, -1.2f, 0));  // still around it
  step(3);
  EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
  zone->set_position(Vec3(10, 0, 0));
  step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"zona:exit:crate"}));
  zone->set_position(Vec3(0, -1.5f, 0));
  step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"zona:exit:crate", "zona:enter:crate"}));
}

TEST_F(TriggerTest, ContactCallbacksAreQueuedWithPoints) {
  std::vector<ContactEvent> events;
  bool locked = true;
  int id = world().add_contact_callback([&](const ContactEvent& e) {
    locked = world().b2world().IsLocked();
    if (!e.is_trigger) events.push_back(e);
  });
  floor();
  Node* ball = node("ball", {3, 2});
  body(ball);
  auto& bc = circle(ball, 0.5f);
  step(90);
  ASSERT_FALSE(events.empty());
  const ContactEvent& e = events.front();
  EXPECT_EQ(e.phase, ContactPhase::Begin);
  EXPECT_FALSE(locked);
  EXPECT_TRUE(e.collider_a.get() == &bc || e.collider_b.get() == &bc);
  ASSERT_GE(e.point_count, 1);
  EXPECT_NEAR(e.points[0].x, 3.0f, 0.05f);
  EXPECT_NEAR(e.points[0].y, 0.0f, 0.05f);
  EXPECT_LT(e.relative_velocity.length(), 20.0f);
  EXPECT_GT(e.relative_velocity.length(), 1.0f);  // it was falling
  events.clear();
  ball->set_position(Vec3(3, 5, 0));
  step();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].phase, ContactPhase::End);
  world().remove_contact_callback(id);
}

}  // namespace
}  // namespace mnau::test
