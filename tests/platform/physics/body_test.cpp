#include <cmath>
#include <nlohmann/json.hpp>

#include "physics_fixture.h"
#include "platform/engine/content_error.h"
#include "platform/resources/resources.h"

namespace mnau::test {
namespace {

struct FreezeCase {
  const char* name;
  uint32_t constraints;
};

class FreezeTest : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

// Frozen axes hold exactly while the body is pushed, spun and hit for 5 s; the free
// ones keep moving. Removing the constraints lets the body go.
TEST_P(FreezeTest, FrozenAxesDoNotDriftUnderPushes) {
  const uint32_t c = GetParam().constraints;
  Node* n = node("kruh", {0, 5});
  n->set_rotation(10);
  auto& rb = body(n);
  // Off-centre mass: turning about the centre of mass moves the origin, which the
  // solver alone does not hold exactly.
  box(n, {1, 1}).set_offset({0.4f, 0.2f});
  rb.set_constraints(c);
  // A ball thrown at it from the side.
  Node* ball = node("ball", {-4, 5.2f});
  auto& brb = body(ball);
  circle(ball, 0.3f);
  brb.set_velocity({12, 0});
  brb.set_gravity_scale(0);

  const Vec3 p0 = n->position();
  const float r0 = n->rotation();
  for (int i = 0; i < 300; ++i) {
    rb.add_force({40, 5});
    rb.add_torque(3);
    step();
  }
  Vec3 p = n->position();
  if (c & kFreezePositionX)
    EXPECT_EQ(p.x, p0.x);
  else
    EXPECT_GT(std::fabs(p.x - p0.x), 0.5f);
  if (c & kFreezePositionY)
    EXPECT_EQ(p.y, p0.y);
  else
    EXPECT_GT(std::fabs(p.y - p0.y), 0.5f);
  if (c & kFreezeRotation)
    EXPECT_EQ(n->rotation(), r0);
  else
    EXPECT_GT(std::fabs(n->rotation() - r0), 5.0f);
  EXPECT_EQ(rb.position().x, p.x);  // node and body agree

  rb.set_constraints(kFreezeNone);
  Vec3 before = n->position();
  float rot_before = n->rotation();
  for (int i = 0; i < 30; ++i) {
    rb.add_force({40, 5});
    rb.add_torque(3);
    step();
  }
  EXPECT_NE(n->position().x, before.x);
  EXPECT_NE(n->position().y, before.y);
  EXPECT_NE(n->rotation(), rot_before);
}

INSTANTIATE_TEST_SUITE_P(Constraints, FreezeTest,
                         ::testing::Values(FreezeCase{"x", kFreezePositionX}, FreezeCase{"y", kFreezePositionY},
                                           FreezeCase{"rotation", kFreezeRotation},
                                           FreezeCase{"x_rotation", kFreezePositionX | kFreezeRotation},
                                           FreezeCase{"position", kFreezePosition}, FreezeCase{"all", kFreezeAll}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, MassIsTheSetValueUnlessAutoMassAndImpulsesUseIt) {
  Node* n = node("b", {0, 0});
  auto& rb = body(n);
  rb.set_gravity_scale(0);
  box(n, {2, 2}).set_density(1);
  EXPECT_FLOAT_EQ(rb.mass(), 1.0f);  // default mass, not the density's 4
  rb.set_mass(3);
  EXPECT_FLOAT_EQ(rb.mass(), 3.0f);
  rb.add_force({6, 0}, ForceMode::Impulse);
  EXPECT_FLOAT_EQ(rb.velocity().x, 2.0f);
  // A steady force of 3 N for 1 s on 3 kg adds 1 m/s.
  for (int i = 0; i < 60; ++i) {
    rb.add_force({3, 0});
    step();
  }
  EXPECT_NEAR(rb.velocity().x, 3.0f, 1e-3f);
  rb.set_use_auto_mass(true);
  EXPECT_FLOAT_EQ(rb.mass(), 4.0f);
  // The dot of a tap is a fifth of the template's mass.
  rb.set_use_auto_mass(false);
  rb.set_mass(rb.mass() * 0.2f);
  EXPECT_FLOAT_EQ(rb.mass(), 0.6f);
}

TEST_F(PhysicsTest, AngularVelocityIsInDegreesAndRotationReachesTheNode) {
  Node* n = node("spinner", {0, 0});
  Node* eye = node("eye", {1, 0}, n);
  auto& rb = body(n);
  rb.set_gravity_scale(0);
  rb.set_angular_drag(0);
  circle(n, 0.5f);
  rb.set_angular_velocity(90);
  EXPECT_FLOAT_EQ(rb.angular_velocity(), 90.0f);
  step(60);
  EXPECT_NEAR(n->rotation(), 90.0f, 0.01f);
  // Children ride along through the hierarchy.
  EXPECT_NEAR(eye->position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(eye->position().y, 1.0f, 1e-3f);
}

TEST_F(PhysicsTest, MovingTheNodeTeleportsItsBody) {
  Node* n = node("b", {0, 10});
  auto& rb = body(n);
  box(n, {1, 1});
  step(10);
  EXPECT_LT(n->position().y, 10.0f);
  n->set_position(Vec3(5, 20, 0));
  n->set_rotation(30);
  step();
  EXPECT_NEAR(rb.position().x, 5.0f, 1e-4f);
  EXPECT_NEAR(rb.position().y, 20.0f, 0.1f);
  EXPECT_NEAR(rb.rotation(), 30.0f, 1e-3f);
  // Moving a parent moves the bodies under it too.
  Node* holder = node("holder", {0, 0});
  Node* child = node("child", {1, 1}, holder);
  auto& crb = body(child, BodyType::Kinematic);
  box(child, {1, 1});
  step();
  holder->set_position(Vec3(-3, 0, 0));
  step();
  EXPECT_NEAR(crb.position().x, -2.0f, 1e-5f);
  EXPECT_NEAR(child->position().x, -2.0f, 1e-5f);
}

// A kit that moves a node after the step (a soft body following its ring) can keep the
// bodies under it where the simulation put them.
TEST_F(PhysicsTest, StepHooksAndKeepingBodiesBelowAMovedNode) {
  Node* cat = node("macka", {0, 0});
  Node* kruh = node("kruh", {0, 0}, cat);
  auto& rb = body(kruh);
  rb.set_gravity_scale(0);
  circle(kruh, 0.5f);
  int before = 0;
  bool keep = true;
  int id = world().add_step_hooks([&](float) { ++before; },
                                  [&](float) {
                                    cat->set_position(cat->position() + Vec3(1, 0, 0));
                                    if (keep) world().keep_bodies_below(*cat);
                                  });
  step(5);
  EXPECT_EQ(before, 5);
  EXPECT_FLOAT_EQ(cat->position().x, 5.0f);
  EXPECT_NEAR(kruh->position().x, 0.0f, 1e-5f);
  EXPECT_NEAR(rb.position().x, 0.0f, 1e-5f);
  // Without it the body rides along with the node, as any moved child does.
  keep = false;
  step(2);
  EXPECT_NEAR(rb.position().x, 1.0f, 1e-4f);
  world().remove_step_hooks(id);
}

TEST_F(PhysicsTest, KinematicMoveLandsOnTargetAndCarriesWhatRestsOnIt) {
  Node* platform = node("platform", {0, 0});
  auto& prb = body(platform, BodyType::Kinematic);
  box(platform, {6, 0.5f});
  Node* crate = node("crate", {0, 0.75f});
  body(crate);
  box(crate, {1, 1}).set_friction(1);
  step(30);  // settle
  float x0 = crate->position().x;
  for (int i = 1; i <= 60; ++i) {
    prb.move_position({i * 0.02f, 0});
    step();
    EXPECT_FLOAT_EQ(platform->position().x, i * 0.02f);
  }
  // Friction drags it along (it slips a little while it catches up).
  EXPECT_GT(crate->position().x - x0, 0.9f);
  EXPECT_LT(crate->position().x - x0, 1.25f);
  EXPECT_EQ(prb.velocity(), Vec2{});  // a move lasts one step
}

TEST_F(PhysicsTest, NonSimulatedBodyStaysAndIsInvisibleUntilSwitchedOn) {
  Node* n = node("ciara", {0, 2});
  auto& rb = body(n);
  rb.set_simulated(false);
  box(n, {2, 0.2f});
  step(30);
  EXPECT_EQ(n->position().y, 2.0f);
  EXPECT_EQ(world().overlap_point({0, 2}), nullptr);
  EXPECT_FALSE(world().ray_cast({0, 5}, {0, -1}));
  rb.set_simulated(true);
  EXPECT_NE(world().overlap_point({0, 2}), nullptr);
  step(30);
  EXPECT_LT(n->position().y, 1.5f);
}

TEST_F(PhysicsTest, BodyWithCollidersLoadsFromJson) {
  register_physics_components();
  Resources res(MNAU_TEST_ASSETS);
  Json j = Json::parse(R"({
    "name": "jedlo", "position": [0, 3], "layer": "TransparentFX",
    "components": [
      {"type": "RigidBody2D", "body_type": "dynamic", "mass": 2, "freeze_rotation": true,
       "linear_drag": 0.5, "gravity_scale": 2},
      {"type": "CircleCollider2D", "radius": 0.5, "friction": 0.1}
    ],
    "children": [
      {"name": "spodok", "position": [0, -1],
       "components": [{"type": "CapsuleCollider2D", "size": [0.4, 1.2], "direction": "horizontal", "is_trigger": true}]}
    ]})");
  auto tree = res.build_tree(j, "test.json");
  Node* n = instantiate(*tree, nullptr);
  auto* rb = n->get_component<RigidBody2D>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass(), 2.0f);
  EXPECT_TRUE(rb->freeze_rotation());
  EXPECT_FLOAT_EQ(rb->linear_drag(), 0.5f);
  auto* cap = n->find("spodok")->get_component<CapsuleCollider2D>();
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->attached_rigidbody(), rb);
  EXPECT_TRUE(cap->is_trigger());
  EXPECT_EQ(cap->direction(), CapsuleDirection::Horizontal);
  EXPECT_EQ(n->get_component<CircleCollider2D>()->layer(), Layers::kTransparentFX);
  step(20);
  EXPECT_LT(n->position().y, 3.0f);

  Json bad = Json::parse(R"({"name": "x", "components": [{"type": "RigidBody2D", "body_type": "floaty"}]})");
  try {
    res.build_tree(bad, "bad.json");
    FAIL() << "no error";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file(), "bad.json");
    EXPECT_NE(e.field().find("body_type"), std::string::npos) << e.what();
  }
}

// The same scene stepped twice from scratch ends bit for bit the same.
TEST(PhysicsDeterminism, SameSceneSameResult) {
  auto run = [] {
    Engine e;
    Scene& s = e.scenes().active();
    Node* f = s.create_node("floor");
    f->set_position(Vec3(0, -0.5f, 0));
    f->add_component<BoxCollider2D>().set_size({30, 1});
    std::vector<Node*> ns;
    for (int i = 0; i < 25; ++i) {
      std::string name = "b";
      name += std::to_string(i);
      Node* n = s.create_node(name);
      n->set_position(Vec3(float(i % 5) * 0.9f - 2, 1.0f + float(i / 5) * 1.1f, 0));
      n->set_rotation(float(i * 7));
      n->add_component<RigidBody2D>();
      if (i % 2)
        n->add_component<CircleCollider2D>().set_radius(0.4f);
      else
        n->add_component<CapsuleCollider2D>().set_size({0.5f, 1.0f});
      ns.push_back(n);
    }
    e.run_for(3.0);
    std::vector<float> out;
    for (Node* n : ns) {
      out.push_back(n->position().x);
      out.push_back(n->position().y);
      out.push_back(n->rotation());
    }
    return out;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace mnau::test
