/*
 * Tests drawn lines end to end: vertices go into a path, a rebuild turns them into a mesh strip
 * and collider shapes, and stepping the engine shows whether a dropped ball is held or falls past.
 * The fixture supplies the engine, the wavy line and the ball, and most checks read only the
 * ball's final height. Edits to a path take effect at full_rebuild, so the tests edit, rebuild,
 * then step. Physics settings are global to the process, so the fixture resets them around its
 * tests. The simplifier is tested without an engine.
 */
#include "platform/pathline/path_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/content_error.h"
#include "platform/engine/engine.h"
#include "platform/engine/layers.h"
#include "platform/engine/scene.h"
#include "platform/physics/physics.h"
#include "platform/resources/resources.h"

using namespace mnau::platform;

namespace {

// Writes one "self:event:other" string per callback, so a test can compare the whole trigger
// history at once. Put on both nodes of a pair, it shows each side's view of the same contact.
class TriggerLog final : public Component {
  MNAU_COMPONENT(TriggerLog)
 public:
  // Not owned, and dereferenced without a check: set it before the first step that could fire a
  // trigger.
  std::vector<std::string>* log = nullptr;
  void on_trigger_enter(Collider2D& other) override { log->push_back(node().name() + ":enter:" + other.name()); }
  void on_trigger_exit(Collider2D& other) override { log->push_back(node().name() + ":exit:" + other.name()); }
};

class PathLineTest : public ::testing::Test {
 protected:
  // The reset runs on both sides of a test because the settings outlive the engine; a layer pair
  // switched off in one test would otherwise let balls fall through lines in the next.
  PathLineTest() { PhysicsSettings::global() = PhysicsSettings{}; }
  ~PathLineTest() override { PhysicsSettings::global() = PhysicsSettings{}; }

  Scene& scene() { return engine.scenes().active(); }
  // Feeds the engine exactly one fixed step of time per frame, so n counts physics steps and
  // results don't depend on the real clock.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(Time::kFixedStep);
  }
  // A static line through `count` vertices from x0 in steps of 0.5, gently waving.
  PathLine& line(const std::string& name, int count, float x0 = -5, float y = 0) {
    // The node stays at the origin, so vertex coordinates are also world coordinates. Twenty
    // vertices from -5 end at -5 + 0.5 * 19 = 4.5. Nothing is rebuilt here: callers first choose
    // mode, kind or layer, then call full_rebuild themselves.
    Node* n = scene().create_node(name);
    auto& l = n->add_component<PathLine>();
    for (int i = 0; i < count; ++i) l.append_vertex({x0 + 0.5f * i, y + 0.05f * std::sin(i * 1.3f)});
    // Half of this width, 0.1, is the line's thickness above its path and reappears in the
    // expected resting heights.
    l.set_width(0.2f);
    return l;
  }
  Node* ball(Vec2 at, float radius = 0.25f) {
    Node* n = scene().create_node("klbko");
    n->set_position(Vec3(at, 0));
    n->add_component<RigidBody2D>();
    n->add_component<CircleCollider2D>().set_radius(radius);
    return n;
  }

  Engine engine;
  std::vector<std::string> log;
};

// A resting ball's centre sits at half the line width plus its radius, 0.1 + 0.25 = 0.35. The path
// dips to about -0.04 near x = -1, which the 0.08 tolerance absorbs.
TEST_F(PathLineTest, RebuiltLineStopsAFallingBallAndAnUnbuiltOneDoesNot) {
  PathLine& l = line("ciara", 20);
  l.full_rebuild();
  ASSERT_NE(l.collider(), nullptr);
  EXPECT_TRUE(l.collider()->in_world());
  EXPECT_EQ(l.collider()->attached_rigidbody(), nullptr) << "no body up the tree: static";
  Node* stopped = ball({-1, 3});
  // The same line with its collider switched off lets the ball through.
  PathLine& off = line("ciara_off", 20, -5, -10);
  // This line lies 10 units below the first and its ball starts between the two, so neither ball
  // can meet the other's line. Ending below -14 proves the ball crossed y = -10.
  off.set_collider_mode(PathColliderMode::None);
  off.full_rebuild();
  Node* falls = ball({-1, -7});
  step(150);
  EXPECT_NEAR(stopped->position().y, 0.1f + 0.25f, 0.08f);
  EXPECT_LT(falls->position().y, -14);
  EXPECT_FALSE(off.mesh().indices.empty()) << "the strip is drawn whatever the collider";
}

TEST_F(PathLineTest, BoxChainStopsABallToo) {
  PathLine& l = line("ciara", 20);
  l.set_collider_kind(PathColliderKind::Box);
  l.full_rebuild();
  // Starts at x = 10, well clear of the ball at x = -1; it is here only for its shape count.
  PathLine& capsules = line("ciara2", 20, 10);
  capsules.full_rebuild();
  // Box chains have no circles: fewer shapes than capsule chains of the same path.
  EXPECT_LT(l.collider()->shape_count(), capsules.collider()->shape_count());
  Node* b = ball({-1, 3});
  step(150);
  EXPECT_NEAR(b->position().y, 0.1f + 0.25f, 0.08f);
}

TEST_F(PathLineTest, RemovingVerticesAndRebuildingRemovesTheCollidersBeyond) {
  PathLine& l = line("ciara", 20, 0);  // x from 0 to 9.5
  l.full_rebuild();
  int shapes_before = l.collider()->shape_count();
  // The last index is worked out afresh on each pass because the count shrinks with each removal.
  for (int i = 0; i < 10; ++i) l.remove_vertex(l.vertex_count() - 1);  // now ends at x = 4.5
  l.full_rebuild();
  EXPECT_LT(l.collider()->shape_count(), shapes_before);
  // One ball over the part that is kept and one over the part that was cut off, so a stale shape
  // past x = 4.5 would catch the second.
  Node* near = ball({2, 2});
  Node* beyond = ball({8, 2});
  step(120);
  EXPECT_GT(near->position().y, 0.2f);
  EXPECT_LT(beyond->position().y, -3);
  // Rebuilding with no vertices leaves no shapes at all.
  l.clear_vertices();
  l.full_rebuild();
  EXPECT_EQ(l.collider()->shape_count(), 0);
  EXPECT_TRUE(l.mesh().positions.empty());
}

TEST_F(PathLineTest, ClosedLoopGetsAClosingSegment) {
  // Open, the loop's bottom side is missing: a ball dropped inside falls out.
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    Node* n = scene().create_node("slucka");
    // Both loops live in the same scene, so the closed one stands 20 units away from the open one
    // and its ball.
    n->set_position(Vec3(closed ? 20.0f : 0.0f, 0, 0));
    auto& l = n->add_component<PathLine>();
    l.set_vertices({{4, 0}, {4, 4}, {0, 4}, {0, 0}});  // the closing side runs (0,0) -> (4,0)
    l.set_closed(closed);
    l.full_rebuild();
    Node* b = ball({(closed ? 20.0f : 0.0f) + 2, 2});
    step(120);
    if (closed)
      EXPECT_NEAR(b->position().y, 0.1f + 0.25f, 0.08f);
    else
      EXPECT_LT(b->position().y, -3);
  }
}

TEST_F(PathLineTest, TriggerLineReportsEntryToBothSidesAndLetsThrough) {
  PathLine& l = line("laser_smrt", 12, -3);
  l.set_collider_mode(PathColliderMode::Trigger);
  l.full_rebuild();
  // Attached before any step, so the first contact is already recorded.
  l.node().add_component<TriggerLog>().log = &log;
  Node* b = ball({0, 2});
  b->add_component<TriggerLog>().log = &log;
  step(120);
  EXPECT_LT(b->position().y, -3);
  std::vector<std::string> expected{"laser_smrt:enter:klbko", "klbko:enter:laser_smrt", "laser_smrt:exit:klbko",
                                    "klbko:exit:laser_smrt"};
  // The order in which the two sides are told is not part of the contract, so both lists are
  // sorted. Comparing whole lists still catches duplicates: a second enter from a neighbouring
  // shape would make the log longer.
  std::sort(expected.begin(), expected.end());
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, expected) << "one enter and one leave per pair, however many shapes";
}

TEST_F(PathLineTest, CollidersGoOnTheNearestBodyAndADisabledColliderStaysOff) {
  Node* root = scene().create_node("ciara");
  auto& rb = root->add_component<RigidBody2D>();
  // The body exists before the rebuild, so the new collider finds it and attaches even while it is
  // not simulated.
  rb.set_simulated(false);  // a stroke being drawn
  auto& l = root->add_component<PathLine>();
  l.set_vertices({{-1, 3}, {0, 3}, {1, 3}});
  l.full_rebuild();
  EXPECT_EQ(l.collider()->attached_rigidbody(), &rb);
  rb.set_simulated(true);
  step(30);
  EXPECT_LT(root->position().y, 2.5f) << "the finished stroke falls with its colliders";
  // A dot: the strip's own collider switched off survives the rebuilds that follow.
  l.collider()->set_enabled(false);
  l.set_vertices({{0, 0}});
  l.full_rebuild();
  EXPECT_FALSE(l.collider()->enabled());
  EXPECT_FALSE(l.collider()->in_world());
}

TEST_F(PathLineTest, CopiesRebuildTheirOwnCollidersFromTheCopiedPath) {
  PathLine& l = line("ciara_vzor", 20);
  l.full_rebuild();
  Node* holder = scene().create_node("holder");
  holder->set_position(Vec3(30, 0, 0));
  // The copy brings both the path component and its collider along. The copied path has to adopt
  // that collider; creating its own would leave two on the node.
  Node* copy = instantiate(l.node(), holder);
  auto* cl = copy->get_component<PathLine>();
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(copy->get_components<PathCollider2D>().size(), 1u) << "one collider, not a second one per copy";
  EXPECT_EQ(cl->mesh().vertex_count(), l.mesh().vertex_count());
  EXPECT_EQ(cl->vertices(), l.vertices());
  // The copy stands 30 units to the right and stops a ball there without a rebuild of
  // its own (a finished stroke's collision copy is never rebuilt).
  Node* on_copy = ball({29, 2});
  Node* on_original = ball({-1, 2});
  step(120);
  EXPECT_GT(on_copy->position().y, 0.2f);
  EXPECT_GT(on_original->position().y, 0.2f);
  // Editing the copy leaves the original alone.
  cl->remove_vertex(0);
  cl->full_rebuild();
  EXPECT_EQ(l.vertex_count(), 20);
  EXPECT_EQ(cl->vertex_count(), 19);
  // Different fixtures show that the two colliders share no physics shapes, so rebuilding one
  // cannot pull shapes from under the other.
  EXPECT_NE(cl->collider()->fixture(0), l.collider()->fixture(0));
}

TEST_F(PathLineTest, InactiveLineRebuiltNowCollidesOnceActivated) {
  Node* holder = scene().create_node("uroven001");
  Node* n = scene().create_node("ciara_skryta", holder);
  // Deactivated before the component is added, so the line has never been active when it is
  // rebuilt. Activation alone must then put the shapes into the world, with no second rebuild.
  n->set_active(false);
  auto& l = n->add_component<PathLine>();
  for (int i = 0; i < 20; ++i) l.append_vertex({-5 + 0.5f * i, 0});
  l.full_rebuild();
  EXPECT_FALSE(l.mesh().indices.empty());
  ASSERT_NE(l.collider(), nullptr);
  EXPECT_FALSE(l.collider()->in_world()) << "nothing in the world while inactive";
  n->set_active(true);
  Node* b = ball({0, 2});
  step(120);
  EXPECT_NEAR(b->position().y, 0.1f + 0.25f, 0.08f);
}

TEST_F(PathLineTest, LayersDecideWhatTheLineStops) {
  int water = *Layers::global().index_of("Water");
  // The ball stays on the Default layer, so switching off this one pair is enough to let it
  // through.
  PhysicsSettings::global().set_layers_collide(water, Layers::kDefault, false);
  PathLine& l = line("voda_ciara", 20);
  l.node().set_layer(water);
  l.full_rebuild();
  Node* b = ball({0, 2});
  step(90);
  EXPECT_LT(b->position().y, -2) << "a line on a layer that ignores Default";
}

TEST(PathCollider, SimplifiedChainStaysOnThePathAndKeepsItsEnds) {
  std::vector<Vec2> wavy, smooth;
  for (int i = 0; i < 60; ++i) wavy.push_back({0.5f * i, std::sin(i * 0.4f)});
  // With 4 subdivisions, 60 vertices give 59 * 4 + 1 = 237 points, so the chain must come out
  // below 118.
  smooth_path(wavy, false, 4, smooth);
  std::vector<Vec2> chain;
  const float radius = 0.1f;
  PathCollider2D::simplify(smooth, false, radius, chain);
  ASSERT_GE(chain.size(), 2u);
  EXPECT_EQ(chain.front(), smooth.front());
  EXPECT_EQ(chain.back(), smooth.back());
  EXPECT_LT(chain.size(), smooth.size() / 2) << "nearly straight runs are merged";
  // Every point of the smoothed path lies within a tenth of the width of the chain.
  auto distance_to_chain = [&](Vec2 p) {
    float best = 1e9f;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
      Vec2 a = chain[i], d = chain[i + 1] - a;
      // Projects p onto the segment and clamps to its ends. For a = (0,0), d = (2,0), p = (3,1), t
      // = 6 / 4 = 1.5 becomes 1, so the distance is taken to the end (2,0). Consecutive chain
      // points must differ, or this divides by zero.
      float t = std::clamp(Vec2::dot(p - a, d) / d.length_squared(), 0.0f, 1.0f);
      best = std::min(best, (p - (a + d * t)).length());
    }
    return best;
  };
  for (Vec2 p : smooth) EXPECT_LE(distance_to_chain(p), 0.2f * radius + 1e-4f);
  // A straight stroke becomes a handful of segments; a doubling-back one keeps its turn.
  std::vector<Vec2> straight;
  for (int i = 0; i < 50; ++i) straight.push_back({0.5f * i, 0});
  // The chain is reused without clearing, so simplify must replace its contents rather than
  // append.
  PathCollider2D::simplify(straight, false, radius, chain);
  EXPECT_LE(chain.size(), 5u);
  // The way back runs within 0.002 of the way out, far inside the tolerance. Judging by distance
  // to an endless line would drop (2,0) and shorten the stroke; the result must keep both ends and
  // the turn.
  PathCollider2D::simplify(std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}, {1, 0.001f}, {0, 0.002f}}, false, radius, chain);
  EXPECT_EQ(chain.size(), 3u) << "the hairpin at x = 2 survives";
}

TEST_F(PathLineTest, VertexOperationsAndBadIndices) {
  PathLine& l = line("ciara", 0);
  l.append_vertex({0, 0});
  l.append_vertex({2, 0});
  l.insert_vertex(1, {1, 1});
  // An index equal to the count is valid for inserting and appends; reading or removing at that
  // index is out of range.
  l.insert_vertex(3, {3, 0});
  EXPECT_EQ(l.vertices(), (std::vector<Vec2>{{0, 0}, {1, 1}, {2, 0}, {3, 0}}));
  l.set_vertex(0, {-1, 0});
  l.remove_vertex(2);
  EXPECT_EQ(l.vertices(), (std::vector<Vec2>{{-1, 0}, {1, 1}, {3, 0}}));
  EXPECT_EQ(l.vertex(1), (Vec2{1, 1}));
  EXPECT_THROW(l.vertex(3), std::out_of_range);
  EXPECT_THROW(l.remove_vertex(-1), std::out_of_range);
  EXPECT_THROW(l.insert_vertex(5, {}), std::out_of_range);
  // Edits show only after a rebuild.
  l.full_rebuild();
  uint64_t v = l.mesh_version();
  l.set_vertex_color({1, 0, 0, 0.5f});
  EXPECT_NE(l.mesh().colors.front(), (Color{1, 0, 0, 0.5f}));
  l.full_rebuild();
  EXPECT_EQ(l.mesh().colors.front(), (Color{1, 0, 0, 0.5f}));
  EXPECT_GT(l.mesh_version(), v);
  l.set_subdivisions(4);
  l.full_rebuild();
  // Three open vertices make two spans of 4 pieces each, plus the starting point: 9.
  EXPECT_EQ(l.smoothed_path().size(), 2 * 4 + 1u);
}

TEST_F(PathLineTest, LoadsFromContentAndNamesBadFields) {
  // Makes the "PathLine" type name known to the loader, so it has to come before build_tree.
  register_pathline_components();
  Resources res(MNAU_TEST_ASSETS);
  Json j = Json::parse(R"({"name": "laser", "components": [{"type": "PathLine",
      "vertices": [[0, 0], [1, 0.5], [2, 0]], "closed": false, "subdivisions": 3,
      "vertex_color": [1, 1, 1, 0.7], "width": 0.3, "style_texture": "ciary/laser",
      "collider": "trigger", "collider_kind": "box", "friction": 0.1, "bounciness": 0.5}]})");
  auto tree = res.build_tree(j, "test_level.json");
  auto* l = tree->get_component<PathLine>();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->vertex_count(), 3);
  EXPECT_EQ(l->subdivisions(), 3);
  EXPECT_FLOAT_EQ(l->width(), 0.3f);
  EXPECT_EQ(l->style_texture(), "ciary/laser");
  EXPECT_EQ(l->collider_mode(), PathColliderMode::Trigger);
  EXPECT_EQ(l->collider_kind(), PathColliderKind::Box);
  // A detached template can be rebuilt; its copy in the scene carries the collider.
  l->full_rebuild();
  ASSERT_NE(l->collider(), nullptr);
  EXPECT_TRUE(l->collider()->is_trigger());
  Node* live = instantiate(*tree, nullptr);
  EXPECT_TRUE(live->get_component<PathLine>()->collider()->in_world());

  // One bad value of each sort: an unknown word, a number out of range and a vertex that is not a
  // pair.
  for (const char* bad : {R"({"type": "PathLine", "collider": "sometimes"})", R"({"type": "PathLine", "width": 0})",
                          R"({"type": "PathLine", "vertices": [[0, 0], "x"]})"}) {
    Json jb = Json::parse(std::string(R"({"name": "zly", "components": [)") + bad + "]}");
    try {
      res.build_tree(jb, "bad_level.json");
      // Records the failure without leaving the test, so the remaining bad inputs are still tried.
      ADD_FAILURE() << "accepted " << bad;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find("bad_level.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("PathLine"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
