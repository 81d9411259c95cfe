#include "platform/softbody/soft_body.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/content_error.h"
#include "platform/pathline/path_line.h"
#include "platform/resources/resources.h"
#include "softbody_fixture.h"

namespace mnau::test {
namespace {

// The values the game's tuning component writes into the cat at its start.
void tune_like_the_cat(SoftBody& sb) {
  for (int i = 0; i < sb.point_count_built(); ++i) {
    PointMass p = sb.point_mass_at(i);
    p.mass = 3;
    p.shape_matching_multiplier = 2;
    sb.set_point_mass(i, p);
  }
  for (int i = 0; i < sb.spring_count(); ++i) {
    SoftBodySpring s = sb.spring(i);
    s.stiffness = 600;
    s.damping = 80;
    sb.set_spring(i, s);
  }
}

TEST_F(SoftBodyTest, DroppedOnAFloorItComesToRestInShape) {
  struct Case {
    int points;
    bool cat_tuning;
  };
  for (Case c : {Case{12, false}, Case{16, false}, Case{24, false}, Case{16, true}, Case{24, true}}) {
    SCOPED_TRACE(testing::Message() << c.points << " points" << (c.cat_tuning ? ", cat tuning" : ""));
    fresh_world();
    floor();
    // Lowest point 3 units above the floor.
    SoftBody& sb = soft("macka1", {0, 3 + 0.5f}, [&](SoftBody& s) { s.point_count = c.points; });
    if (c.cat_tuning) tune_like_the_cat(sb);
    float lowest_ever = 1e9f;
    for (int i = 0; i < 240; ++i) {
      step();
      lowest_ever = std::min(lowest_ever, lowest_point(sb));
    }
    EXPECT_GT(lowest_ever, 0.0f) << "a point mass went into the floor";
    EXPECT_GT(lowest_point(sb), sb.point_radius - 0.01f);
    EXPECT_NEAR(sb.area(), sb.rest_area(), 0.15f * sb.rest_area());
    EXPECT_LT(sb.velocity().length(), 0.05f);
    EXPECT_LT(sb.centroid().y, 0.6f);
    // The node rides on the ring.
    EXPECT_NEAR(sb.node().position().x, sb.centroid().x, 1e-4);
    EXPECT_NEAR(sb.node().position().y, sb.centroid().y, 1e-4);
    EXPECT_NEAR(sb.node().rotation(), sb.rotation(), 1e-3);
  }
}

TEST_F(SoftBodyTest, KinematicBodyFollowsItsNodeOnlyAndCarriesWhatLandsOnIt) {
  SoftBody& sb = soft("macka1", {0, 2}, [](SoftBody& s) { s.set_kinematic(true); });
  Node* ball = node("klbko", {0, 3.5f});
  ball->add_component<RigidBody2D>();
  ball->add_component<CircleCollider2D>().set_radius(0.2f);
  step(60);
  EXPECT_NEAR(sb.centroid().y, 2, 1e-3) << "gravity moved a kinematic soft body";
  EXPECT_NEAR(ball->position().y, 2 + 0.5f + 0.08f + 0.2f, 0.05f) << "it holds what falls on it";
  // Moving the node moves the ring (smoothly for small moves).
  sb.node().set_position(Vec3(0.3f, 2.2f, 0));
  step(2);
  EXPECT_NEAR(sb.centroid().x, 0.3f, 1e-3);
  EXPECT_NEAR(sb.centroid().y, 2.2f, 1e-3);
  // Released, it falls.
  sb.set_kinematic(false);
  step(30);
  EXPECT_LT(sb.centroid().y, 1.5f);
}

TEST_F(SoftBodyTest, VelocityForceAndTorqueMoveTheWholeBody) {
  world().set_gravity({0, 0});
  SoftBody& sb = soft("macka1", {0, 0});
  sb.set_linear_velocity({2, 1});
  EXPECT_NEAR(sb.velocity().x, 2, 1e-5);
  step(60);
  EXPECT_NEAR(sb.centroid().x, 2, 0.05f);
  EXPECT_NEAR(sb.centroid().y, 1, 0.05f);
  EXPECT_NEAR(sb.node().position().x, sb.centroid().x, 1e-4);
  EXPECT_NEAR(sb.area(), sb.rest_area(), 0.02f * sb.rest_area()) << "moving as one, not stretched";

  sb.set_linear_velocity({0, 0});
  step();
  // A force for half a second: dv = F t / m.
  float m = sb.total_mass();
  for (int i = 0; i < 30; ++i) {
    sb.add_force({m * 2, 0});
    step();
  }
  EXPECT_NEAR(sb.velocity().x, 1, 0.05f);
  EXPECT_NEAR(sb.velocity().y, 0, 0.02f);

  // Torque spins it counter-clockwise without moving its centre; the node turns along.
  sb.set_linear_velocity({0, 0});
  step();
  Vec2 c0 = sb.centroid();
  float inertia = 0;
  for (int i = 0; i < sb.point_count_built(); ++i)
    inertia += sb.point_mass_at(i).mass * (sb.point_mass_at(i).position - c0).length_squared();
  for (int i = 0; i < 30; ++i) {
    sb.add_torque(5);
    step();
  }
  // theta = torque / I * t^2 / 2 over half a second.
  EXPECT_NEAR(sb.node().rotation(), 5 / inertia * 0.25f / 2 * kRad2Deg, 1.0f);
  EXPECT_NEAR((sb.centroid() - c0).length(), 0, 0.02f);
}

TEST_F(SoftBodyTest, JointToAWallHoldsItsWeightAndASlowPullAndBreaksUnderAShove) {
  Node* wall = box("stena", {1.0f, 0}, {1, 6});  // left face at x = 0.5
  SoftBody& sb = soft("macka1", {-0.08f, 0});     // point 0 rests on the wall's face
  ASSERT_NEAR(sb.point_mass_at(0).position.x, 0.42f, 1e-4);
  auto joint = sb.add_joint(SoftBodyAnchor::at_point(sb, 0), SoftBodyAnchor::at_local_point(*wall, {-0.5f, 0}), 5);
  ASSERT_FALSE(joint->destroyed());
  EXPECT_TRUE(joint->breakable());
  step(120);
  EXPECT_FALSE(joint->destroyed()) << "broke under its own weight";
  EXPECT_GT(sb.centroid().y, -0.8f) << "it hangs on the wall";
  // A slow pull is held...
  for (int i = 0; i < 10; ++i) {
    sb.set_linear_velocity({-2, 0});
    step();
  }
  EXPECT_FALSE(joint->destroyed());
  // ...a shove that would send the whole body off at 24 units/s breaks it at once, and
  // the body keeps the motion the joint had taken from it.
  const float x0 = sb.centroid().x;
  sb.add_force({-24 * sb.total_mass()/ static_cast<float>(Time::kFixedStep), 0});
  step();
  EXPECT_TRUE(joint->destroyed());
  EXPECT_GT(joint->last_load(), 5);
  step(5);
  EXPECT_LT(sb.centroid().x, x0 - 0.5f) << "thrown off, not held back and then let go";
  EXPECT_TRUE(sb.joints().empty());
  step(60);
  EXPECT_LT(sb.centroid().y, -2);

  // An unbreakable joint survives the same pull.
  fresh_world();
  Node* wall2 = box("stena", {1.0f, 0}, {1, 6});
  SoftBody& sb2 = soft("macka1", {-0.08f, 0});
  auto strong = sb2.add_joint(SoftBodyAnchor::at_point(sb2, 0), SoftBodyAnchor::at_local_point(*wall2, {-0.5f, 0}));
  step(30);
  sb2.add_force({-24 * sb2.total_mass()/ static_cast<float>(Time::kFixedStep), 0});
  step(30);
  EXPECT_FALSE(strong->destroyed());
}

TEST_F(SoftBodyTest, EdgeJointTiesTwoSoftBodiesAndEndsWithThem) {
  world().set_gravity({0, -9.81f});
  SoftBody& base = soft("zaklad", {0, 0}, [](SoftBody& s) { s.set_kinematic(true); });
  SoftBody& top = soft("macka1", {0, 1.16f});  // bottom point (12) on base's top point (4)
  auto joint = top.add_joint(SoftBodyAnchor::at_point(top, 12), SoftBodyAnchor::at_edge(base, 4, 5), 20);
  ASSERT_FALSE(joint->destroyed());
  EXPECT_TRUE(joint->b().anchored_at_edge(5, 4));
  EXPECT_TRUE(joint->a().anchored_at(12));
  // Turn the base over: the top body hangs below it instead of falling off.
  for (int i = 1; i <= 60; ++i) {
    base.node().set_rotation(3.0f * i);
    step();
  }
  step(60);
  EXPECT_FALSE(joint->destroyed());
  EXPECT_LT(top.centroid().y, -0.6f);
  EXPECT_GT(top.centroid().y, -2.0f);
  // The base goes: its points take the joint with them.
  base.node().destroy();
  step(1);
  EXPECT_TRUE(joint->destroyed());
  step(30);
  EXPECT_LT(top.centroid().y, -2.5f);
}

TEST_F(SoftBodyTest, ContactsNameThePointTheEdgeAndTheHitPoint) {
  Node* fl = floor();
  SoftBody& sb = soft("macka1", {0, 1});
  auto& log = sb.node().add_component<CollisionLog>();
  for (int i = 0; i < 60 && log.events.empty(); ++i) step();
  ASSERT_FALSE(log.events.empty());
  const SoftBodyCollision& first = log.events.front();
  EXPECT_EQ(first.body.get(), &sb);
  ASSERT_FALSE(first.contacts.empty());
  for (const SoftBodyContact& c : first.contacts) {
    EXPECT_EQ(c.body_a.get(), &sb);
    EXPECT_EQ(c.object_a.get(), &sb.node());
    EXPECT_EQ(c.object_b.get(), fl);
    EXPECT_EQ(c.collider_b.get(), fl->get_component<BoxCollider2D>());
    EXPECT_FALSE(c.body_b);
    EXPECT_EQ(c.edge_b0, -1);
    // The touching point is one of the lowest, right above the hit point on the floor.
    Vec2 p = sb.point_mass_at(c.point_a).position;
    EXPECT_LT(p.y, lowest_point(sb) + 0.03f);
    EXPECT_NEAR(c.point.x, p.x, 0.03f);
    EXPECT_NEAR(c.point.y, 0, 0.03f);
    EXPECT_NEAR(c.normal.y, -1, 1e-3) << "from A (the point) towards B (the floor)";
    EXPECT_GT(c.relative_velocity.y, 2) << "the floor comes up at the falling point";
  }

  // Two soft bodies: each side hears of the touch, with the other's edge. Landing off
  // centre to the right and to the left, so the touched edges lie on either side of the
  // touched points.
  for (float dx : {0.13f, -0.13f}) {
    SCOPED_TRACE(dx);
    float x = dx > 0 ? 10.0f : 20.0f;
    SoftBody& base = soft("zaklad", {x, 0}, [](SoftBody& s) { s.set_kinematic(true); });
    auto& base_log = base.node().add_component<CollisionLog>();
    SoftBody& top = soft("vrch", {x + dx, 1.5f});
    auto& top_log = top.node().add_component<CollisionLog>();
    for (int i = 0; i < 120 && top_log.events.size() < 3; ++i) step();
    ASSERT_FALSE(top_log.events.empty());
    ASSERT_FALSE(base_log.events.empty());
    bool seen_top_as_a = false, seen_base_as_a = false;
    for (const SoftBodyCollision& ev : top_log.events)
      for (const SoftBodyContact& c : ev.contacts) {
        SoftBody& a = *c.body_a;
        ASSERT_TRUE(c.body_b);
        SoftBody& b = *c.body_b;
        seen_top_as_a |= &a == &top;
        seen_base_as_a |= &a == &base;
        int n = b.point_count_built();
        EXPECT_EQ(c.edge_b1, (c.edge_b0 + 1) % n) << "edge in ring order";
        // The named edge is the one of B nearest the hit point, the named point of A too.
        auto seg = [&](int i) {
          Vec2 p0 = b.point_mass_at(i).position, p1 = b.point_mass_at((i + 1) % n).position, d = p1 - p0;
          float t = std::clamp(Vec2::dot(c.point - p0, d) / d.length_squared(), 0.0f, 1.0f);
          return (c.point - (p0 + d * t)).length();
        };
        for (int i = 0; i < n; ++i) EXPECT_LE(seg(c.edge_b0), seg(i) + 1e-3f) << "edge " << c.edge_b0;
        for (int i = 0; i < a.point_count_built(); ++i)
          EXPECT_LE((a.point_mass_at(c.point_a).position - c.point).length(),
                    (a.point_mass_at(i).position - c.point).length() + 1e-3f);
      }
    EXPECT_TRUE(seen_top_as_a);
    EXPECT_TRUE(seen_base_as_a);
  }
}

TEST_F(SoftBodyTest, RingNeverTouchesItselfAndMeetsOnlyLayersThatCollide) {
  floor();
  SoftBody& sb = soft("macka1", {0, 3});
  // Squash it hard from above so neighbours crowd together.
  Node* weight = box("zavazie", {0, 5}, {3, 0.5f});
  auto& rb = weight->add_component<RigidBody2D>();
  rb.set_mass(60);
  step(120);
  for (b2Contact* c = world().b2world().GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching()) continue;
    auto* ta = reinterpret_cast<FixtureTag*>(c->GetFixtureA()->GetUserData().pointer);
    auto* tb = reinterpret_cast<FixtureTag*>(c->GetFixtureB()->GetUserData().pointer);
    if (ta && tb) {
      EXPECT_FALSE(ta->owner == &sb && tb->owner == &sb) << "points " << ta->index << ", " << tb->index;
    }
  }
  EXPECT_GT(lowest_point(sb), 0);

  int water = *Layers::global().index_of("Water");
  PhysicsSettings::global().set_layers_collide(water, Layers::kDefault, false);
  fresh_world();
  floor();
  SoftBody& ghost = soft("duch", {0, 2});
  ghost.node().set_layer(water);
  step(90);
  EXPECT_LT(ghost.centroid().y, -2) << "a body on a layer that ignores the floor's";
}

TEST_F(SoftBodyTest, TriggerOnTheBodysNodeRidesAlongAndSeesStaticZones) {
  Node* zone = box("posuvko", {0, -1}, {4, 1});
  zone->get_component<BoxCollider2D>()->set_trigger(true);
  auto& zone_log = zone->add_component<CollisionLog>();
  SoftBody& sb = soft("macka1", {0, 2}, [](SoftBody& s) {
    s.node().add_component<RigidBody2D>();
    auto& t = s.node().add_component<CircleCollider2D>();
    t.set_radius(0.6f);
    t.set_trigger(true);
  });
  auto& log = sb.node().add_component<CollisionLog>();
  auto* rb = sb.node().get_component<RigidBody2D>();
  for (int i = 0; i < 90; ++i) {
    step();
    EXPECT_NEAR(rb->position().y, sb.centroid().y, 1e-4);
  }
  EXPECT_LT(sb.centroid().y, -3);
  EXPECT_EQ(log.triggers, (std::vector<std::string>{"enter:posuvko", "exit:posuvko"}));
  EXPECT_EQ(zone_log.triggers, (std::vector<std::string>{"enter:macka1", "exit:macka1"}));
}

TEST_F(SoftBodyTest, OutsideCenterBodyHoldsAndPushesTheRing) {
  Node* root = scene().create_node("macka1");
  root->set_active(false);
  root->set_position(Vec3(0, 2, 0));
  Node* kruh = node("kruh", {0, 2}, root);
  auto& krb = kruh->add_component<RigidBody2D>();
  krb.set_mass(2);
  kruh->add_component<CircleCollider2D>().set_radius(0.2f);
  auto& sb = root->add_component<SoftBody>();
  sb.center_body = &krb;
  root->set_active(true);
  kruh->set_parent(scene().create_node("uroven001"));  // as the cat set-up does
  krb.set_constraints(kFreezeAll);
  step(60);
  EXPECT_NEAR(sb.centroid().y, 2, 0.15f) << "a frozen center holds the cat up";
  int spokes = 0;
  for (int i = 0; i < sb.spring_count(); ++i) spokes += sb.spring(i).is_spoke();
  EXPECT_EQ(spokes, sb.point_count_built());
  // Free again, a push on the center carries the ring along.
  krb.set_constraints(kFreezeRotation);
  world().set_gravity({0, 0});
  for (int i = 0; i < 30; ++i) {
    krb.add_force({200, 0});
    step();
  }
  step(30);
  EXPECT_GT(sb.centroid().x, 1.0f);
  EXPECT_NEAR(sb.centroid().x, kruh->position().x, 0.2f);
}

TEST_F(SoftBodyTest, PointMassesAndSpringsWriteBack) {
  SoftBody& sb = soft("macka1", {0, 0}, [](SoftBody& s) { s.point_count = 12; });
  ASSERT_EQ(sb.point_count_built(), 12);
  tune_like_the_cat(sb);
  for (int i = 0; i < 12; ++i) {
    EXPECT_FLOAT_EQ(sb.point_mass_at(i).mass, 3);
    EXPECT_FLOAT_EQ(sb.point_mass_at(i).shape_matching_multiplier, 2);
    EXPECT_NEAR(sb.point_body(i)->GetMass(), 3, 1e-5);
  }
  EXPECT_NEAR(sb.total_mass(), 36 + sb.center_mass, 1e-4);
  for (int i = 0; i < sb.spring_count(); ++i) {
    EXPECT_FLOAT_EQ(sb.spring(i).stiffness, 600);
    EXPECT_FLOAT_EQ(sb.spring(i).damping, 80);
  }
  // A far too stiff spring is applied at the step-rate limit, not as asked.
  SoftBodySpring s = sb.spring(0);
  s.stiffness = 1e7f;
  sb.set_spring(0, s);
  float applied = 0;
  for (b2Joint* j = world().b2world().GetJointList(); j; j = j->GetNext())
    if (j->GetBodyA() == sb.point_body(0) && j->GetBodyB() == sb.point_body(1))
      applied = static_cast<b2DistanceJoint*>(j)->GetStiffness();
  EXPECT_GT(applied, 600);
  EXPECT_LT(applied, 1e5f);
  EXPECT_THROW(sb.point_mass_at(12), std::out_of_range);
  EXPECT_THROW(sb.spring(sb.spring_count()), std::out_of_range);
}

TEST_F(SoftBodyTest, OutlineAndMeshFollowTheDeformedRing) {
  world().set_gravity({0, 0});
  SoftBody& sb = soft("macka1", {3, 1}, [](SoftBody& s) {
    s.node().set_local_rotation(30);
    s.point_count = 16;
  });
  step(5);
  std::vector<Vec2> out;
  sb.outline(out);
  ASSERT_EQ(out.size(), 16u);
  // At rest the outline in node space is the rest shape, whatever the node's pose.
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(out[i].x, sb.rest_shape()[i].x, 2e-3);
    EXPECT_NEAR(out[i].y, sb.rest_shape()[i].y, 2e-3);
  }
  EXPECT_NEAR(sb.node().rotation(), 30, 0.05f);
  SoftBodyMesh m;
  sb.build_mesh(m);
  ASSERT_EQ(m.positions.size(), 17u);
  ASSERT_EQ(m.indices.size(), 48u);
  for (Vec2 uv : m.uvs) {
    EXPECT_GE(uv.x, -1e-5);
    EXPECT_LE(uv.x, 1 + 1e-5);
    EXPECT_GE(uv.y, -1e-5);
    EXPECT_LE(uv.y, 1 + 1e-5);
  }
  // The rim reaches out to the point masses' surface.
  EXPECT_NEAR(m.positions[1].length(), sb.radius + sb.point_radius, 5e-3);
  // The rightmost rest point maps to u = 1, the top one to v = 0.
  EXPECT_NEAR(m.uvs[1].x, 1, 1e-4);
  EXPECT_NEAR(m.uvs[1 + 4].y, 0, 1e-4);
}

}  // namespace
}  // namespace mnau::test

namespace mnau::test {
namespace {

TEST_F(SoftBodyTest, BuiltFromContentWithAPolygonAndAnOutsideCenter) {
  register_softbody_components();
  register_physics_components();
  Resources res(MNAU_TEST_ASSETS);
  Json j = Json::parse(R"({"name": "klbko", "components": [{"type": "SoftBody", "shape": "polygon",
      "polygon": [[-1, -0.5], [1, -0.5], [1, 0.5], [-1, 0.5]], "point_count": 20, "point_radius": 0.1,
      "point_mass": 2, "spring_frequency": 5, "spring_damping_ratio": 0.4, "pressure": 20,
      "center_body": "kruh", "friction": 0.3, "kinematic": true}],
      "children": [{"name": "kruh", "components": [{"type": "RigidBody2D", "mass": 1},
                                                    {"type": "CircleCollider2D", "radius": 0.2}]}]})");
  auto tree = res.build_tree(j, "prefabs/klbko.json");
  auto* sb = tree->get_component<SoftBody>();
  ASSERT_NE(sb, nullptr);
  EXPECT_EQ(sb->center_body.get(), tree->find("kruh")->get_component<RigidBody2D>());
  EXPECT_TRUE(sb->is_kinematic());
  // Twenty points round the 2 x 1 outline, counter-clockwise from its first corner, the
  // corners kept and the long sides taking more points than the short ones.
  std::vector<Vec2> rest = sb->make_rest_shape();
  ASSERT_EQ(rest.size(), 20u);
  EXPECT_EQ(rest[0], (Vec2{-1, -0.5f}));
  int bottom = 0, right = 0;
  for (Vec2 p : rest) {
    bottom += std::fabs(p.y + 0.5f) < 1e-5f && p.x < 1 - 1e-5f;
    right += std::fabs(p.x - 1) < 1e-5f && p.y < 0.5f - 1e-5f;
  }
  EXPECT_EQ(bottom, 6);
  EXPECT_EQ(right, 4);
  EXPECT_NEAR(signed_area(rest), 2, 1e-4);
  // A copy in the scene builds its ring, with the copied center.
  Node* live = instantiate(*tree, nullptr);
  auto* lsb = live->get_component<SoftBody>();
  step(2);
  ASSERT_TRUE(lsb->built());
  EXPECT_EQ(lsb->center_body.get(), live->find("kruh")->get_component<RigidBody2D>());
  EXPECT_FLOAT_EQ(lsb->point_mass_at(3).mass, 2);
  EXPECT_NEAR(lsb->area(), 2, 0.01f) << "kinematic: it holds its shape";

  struct Bad {
    const char* json;
    const char* field;
  };
  for (Bad b : {Bad{R"("point_count": 2)", "point_count"}, Bad{R"("shape": "polygon", "polygon": [[0, 0], [1, 1]])", "polygon"},
                Bad{R"("point_radius": 0)", "point_radius"}, Bad{R"("shape": "blob")", "shape"},
                Bad{R"("center_body": "nikde")", "center_body"}}) {
    Json jb = Json::parse(std::string(R"({"name": "zly", "components": [{"type": "SoftBody", )") + b.json + "}]}");
    try {
      res.build_tree(jb, "prefabs/zly.json");
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const ContentError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("prefabs/zly.json"), std::string::npos) << what;
      EXPECT_NE(what.find(b.field), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace mnau::test

namespace mnau::test {
namespace {

// Switches objects off from inside a collision callback, as a hazard does to the cat.
class SwitchOff final : public Component {
  MNAU_COMPONENT(SwitchOff)
 public:
  std::vector<Node*> targets;
  int calls = 0;
  void on_collision(const SoftBodyCollision&) override {
    ++calls;
    for (Node* n : targets) n->set_active(false);
  }
};

TEST_F(SoftBodyTest, CallbacksMaySwitchBodiesOff) {
  SoftBody& base = soft("zaklad", {0, 0}, [](SoftBody& s) { s.set_kinematic(true); });
  SoftBody& top = soft("vrch", {0.1f, 1.3f});
  auto& off = top.node().add_component<SwitchOff>();
  off.targets = {&base.node(), &top.node()};
  base.node().add_component<CollisionLog>();
  step(60);
  EXPECT_EQ(off.calls, 1);
  EXPECT_FALSE(base.built());
  EXPECT_FALSE(top.built());
  // Back on, both are rebuilt where their nodes are.
  off.targets.clear();
  base.node().set_active(true);
  top.node().set_active(true);
  step(2);
  EXPECT_TRUE(base.built());
  EXPECT_TRUE(top.built());
}

}  // namespace
}  // namespace mnau::test

namespace mnau::test {
namespace {

TEST_F(SoftBodyTest, FastFallDoesNotSkipThroughAThinMovingLine) {
  // A drawn line: a dynamic body 0.2 thick (held still here so only the cat moves).
  Node* ln = node("ciara", {0, 0});
  auto& rb = ln->add_component<RigidBody2D>();
  rb.set_gravity_scale(0);
  rb.set_mass(1000);
  rb.set_constraints(kFreezeAll);
  auto& line = ln->add_component<PathLine>();
  for (int i = 0; i < 12; ++i) line.append_vertex({-3 + 0.5f * i, 0});
  line.set_width(0.2f);
  line.full_rebuild();
  // From 15 units up it arrives at about 17 units per second: 0.28 per step.
  SoftBody& sb = soft("macka1", {0, 15});
  float lowest = 1e9f;
  for (int i = 0; i < 240; ++i) {
    step();
    lowest = std::min(lowest, lowest_point(sb));
  }
  EXPECT_GT(lowest, 0.1f) << "a point mass went into the line";
  EXPECT_NEAR(sb.centroid().y, 0.1f + 0.42f, 0.1f);
}

}  // namespace
}  // namespace mnau::test
