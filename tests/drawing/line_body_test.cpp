// What a stroke becomes: dots, trimmed ends, closed loops, doubled sharp corners, the
// collision copy, and the release of the cat; the small line components.
#include <gtest/gtest.h>

#include <cmath>

#include "cat/macka_controller.h"
#include "completion/well_done_skript.h"
#include "drawing/line_skript.h"
#include "drawing_fixture.h"
#include "platform/pathline/path_collider.h"
#include "platform/render/line_renderer.h"
#include "platform/render/path_line_renderer.h"
#include "platform/render/sprite_renderer.h"

using namespace mnau;
using namespace mnau::game;
using platform::Node;
using platform::Vec2;

namespace {

// Feeds scripted pointer input to the drawing code and checks the line node that results: its
// path, caps, colliders, body and ink. Holding adds vertices, while the release trims, closes and
// copies the line and may release the cat, so checks on a finished line come after it. The flag
// macka_odistena is static; tests that set it to true first keep the cat's release out of the
// stroke they examine. The last test leaves strokes aside and runs line_skript on plain nodes.
constexpr float kEps = 1e-4f;

// A null node and a node without a SpriteRenderer both count as off, so false does not tell a
// hidden sprite from an absent one.
bool sprite_on(Node* n) {
  auto* s = n ? n->get_component<platform::SpriteRenderer>() : nullptr;
  return s && s->enabled();
}

// Degrees run counterclockwise from +x: centre (5, 3.5), radius 0.8 and 0 degrees give (5.8, 3.5).
Vec2 on_circle(Vec2 c, float r, float deg) {
  float a = deg * platform::kDeg2Rad;
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

TEST(LineBody, ATapIsADot) {
  test::DrawingLevel lv(1);
  macka_controller::macka_odistena = true;
  lv.g().tap({4, 3});
  ASSERT_EQ(lv.lines().size(), 1u);
  Node& line = lv.line();
  EXPECT_EQ(lv.path().vertex_count(), 1);
  EXPECT_TRUE(lv.body().simulated());
  const Node& vzor = *lv.dl().node().find("ciara_vzor01");
  // The expected mass is a fifth of the template's, read from the level so that the check follows
  // a change to the template.
  EXPECT_FLOAT_EQ(lv.body().mass(), vzor.get_component<platform::RigidBody2D>()->mass() * 0.2f);
  Node* cap = line.find("zaciatok");
  EXPECT_FLOAT_EQ(cap->get_component<platform::CircleCollider2D>()->radius(), 0.85f);
  EXPECT_TRUE(sprite_on(cap));
  EXPECT_TRUE(sprite_on(cap->find("obrys")));
  EXPECT_FALSE(line.find("koniec")->active_self());
  // One vertex makes no segment, so the path collider is off and the start cap's circle gives the
  // dot its shape.
  EXPECT_FALSE(line.get_component<platform::PathCollider2D>()->enabled());
  EXPECT_EQ(DrawLine::mnozstvo_atramentu, lv.dl().mnozstvo_atramentu_zac - 1);
  // It falls: a body of its own.
  float y = line.find("zaciatok")->position().y;
  lv.g().frames(10);
  EXPECT_LT(line.find("zaciatok")->position().y, y - 0.05f);
}

TEST(LineBody, AReleaseNearTheLastAppendTrimsTheNewestVertex) {
  // The two offsets lie on either side of the 0.25 trim distance: 0.1 drops the newest vertex, 0.3
  // keeps it.
  for (float off : {0.1f, 0.3f}) {
    test::DrawingLevel lv(1);
    macka_controller::macka_odistena = true;
    test::LogLines log;
    lv.press({2, 3});
    for (Vec2 p : test::DrawingLevel::along({2, 3}, {4, 3}, 0.1f)) lv.hold(p);
    int n = lv.path().vertex_count();
    ASSERT_GE(n, 3);
    // The trim distance is measured from this stored pointer position, not from the newest vertex.
    // The offset is added to it straight up, so the release is exactly 0.1 or 0.3 away.
    Vec2 zaloha = lv.dl().mousePosition_zaloha.xy();
    lv.release(zaloha + Vec2{0, off});
    bool trimmed = off < 0.25f;
    EXPECT_EQ(lv.path().vertex_count(), trimmed ? n - 1 : n) << off;
    EXPECT_EQ(log.count_containing("<color=red>mazem posledny point</color>"), trimmed ? 1 : 0) << off;
  }
}

TEST(LineBody, EndingNearTheStartClosesTheLoop) {
  struct Case {
    float upto, last_deg;  // the round drawn on a circle of radius 0.8, then its last vertex
    bool closed;
    // Expected count after the release. In the first case 9 vertices are drawn and the last is
    // dropped, leaving 8; the other two keep all they drew.
    int vertices;
  };
  // Every step of the round is over 0.5 long, so each pointer sample is a vertex.
  for (Case c : {Case{280, 350, true, 8},      // 0.14 from the start: dropped, then closed
                 Case{280, 330, true, 9},      // 0.41: closed as it is
                 Case{240, 300, false, 8}}) {  // 0.8: stays open
    test::DrawingLevel lv(1);
    macka_controller::macka_odistena = true;
    const Vec2 o{5, 3.5f};
    lv.press(on_circle(o, 0.8f, 0));
    for (float deg = 40; deg <= c.upto; deg += 40) lv.hold(on_circle(o, 0.8f, deg));
    lv.hold(on_circle(o, 0.8f, c.last_deg));
    // One vertex for the press, one for each 40 degree step and one for last_deg: 280 / 40 + 2 =
    // 9, and 240 / 40 + 2 = 8.
    int drawn = static_cast<int>(c.upto / 40) + 2;
    ASSERT_EQ(lv.path().vertex_count(), drawn) << c.last_deg;
    // Released 0.3 outwards from the last vertex: no trim.
    lv.release(on_circle(o, 1.1f, c.last_deg));
    EXPECT_EQ(lv.path().closed(), c.closed) << c.last_deg;
    EXPECT_EQ(lv.path().vertex_count(), c.vertices) << c.last_deg;
    Node* cap = lv.line().find("zaciatok");
    // A closed loop shows the start cap and its outline, as a dot does; an open line keeps both
    // sprites off.
    EXPECT_EQ(sprite_on(cap), c.closed) << c.last_deg;
    EXPECT_EQ(sprite_on(cap->find("obrys")), c.closed) << c.last_deg;
    // The collision copy follows the final path, not the one before the trim and the close.
    auto* own = lv.line().get_component<platform::PathCollider2D>();
    auto* copy = lv.line().find("ciara")->get_component<platform::PathCollider2D>();
    EXPECT_EQ(copy->closed(), c.closed) << c.last_deg;
    EXPECT_EQ(copy->points(), own->points()) << c.last_deg;
  }
}

TEST(LineBody, ASharpTurnDoublesTheCornerAndPushesTheEarlierCopyAside) {
  struct Case {
    float flip;  // 1: the turn with a positive angle, -1: mirrored
    Vec2 pushed;
  };
  // Turning back at about 22 degrees at (4, 3), coming in along (2, 0): one way the
  // push is 0.2 units, the other way 0.2 times the incoming segment (0.4).
  for (Case c : {Case{1, {4, 2.8f}}, Case{-1, {4, 3.4f}}}) {
    test::DrawingLevel lv(1);
    macka_controller::macka_odistena = true;
    // Mirrors a point across y = 3 when flip is -1, so (2.5, 3.6) becomes (2.5, 2.4) and the turn
    // changes sign while the corner at (4, 3) stays put.
    auto at = [&](float x, float y) { return Vec2{x, 3 + c.flip * (y - 3)}; };
    lv.press(at(0, 3));
    lv.hold(at(2, 3));
    lv.hold(at(4, 3));
    lv.hold(at(2.5f, 3.6f));
    EXPECT_EQ(lv.path().vertex_count(), 4);
    EXPECT_NE(lv.path().subdivisions(), 4);
    // The corner is doubled only when the vertex after the turn is appended. Five pointer samples
    // plus one extra corner make 6: v[2] and v[3] are the two copies, v[4] is the turn's end and
    // v[5] the newest.
    lv.hold(at(2, 3.2f));
    const auto& v = lv.path().vertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(lv.path().subdivisions(), 4);
    EXPECT_NEAR(v[2].x, c.pushed.x, kEps);
    EXPECT_NEAR(v[2].y, c.pushed.y, kEps);
    EXPECT_NEAR(Vec2::distance(v[3], at(4, 3)), 0, kEps) << "the later copy stays on the corner";
    EXPECT_NEAR(Vec2::distance(v[4], at(2.5f, 3.6f)), 0, kEps);
    lv.release(at(2, 3.2f));
  }
}

TEST(LineBody, AngleHelpers) {
  // The angle is signed, so the order of the arguments matters: counterclockwise from the first to
  // the second is positive. Opposite vectors give +180, not -180.
  EXPECT_NEAR(DrawLine::AngleBetween({1, 0}, {0, 1}), 90, 1e-4f);
  EXPECT_NEAR(DrawLine::AngleBetween({0, 1}, {1, 0}), -90, 1e-4f);
  EXPECT_NEAR(DrawLine::AngleBetween({1, 0}, {-1, 0}), 180, 1e-4f);
  Vec2 cw = DrawLine::PerpendicularClockwise({0, 3});
  EXPECT_NEAR(cw.x, 1, kEps);
  EXPECT_NEAR(cw.y, 0, kEps);
  // Unlike the clockwise helper, which returns a unit vector, this one keeps the input's length.
  // The corner test shows the same difference: for the incoming (2, 0), 0.2 times a unit vector is
  // 0.2, but 0.2 times the full length is 0.4.
  Vec2 ccw = DrawLine::PerpendicularCounterClockwise({0, 3});
  EXPECT_NEAR(ccw.x, -3, kEps);
  EXPECT_NEAR(ccw.y, 0, kEps);
}

TEST(LineBody, TheFinishedLineCarriesAnInvisibleCopyOfItsCollidersOnDefault) {
  test::DrawingLevel lv(1);
  macka_controller::macka_odistena = true;
  lv.stroke(test::DrawingLevel::along({2, 3}, {5, 3}, 0.2f));
  lv.g().frames(1);
  Node& line = lv.line();
  EXPECT_EQ(line.layer(), 9);  // "ciara"
  Node* copy = line.find("ciara");
  ASSERT_NE(copy, nullptr);
  // Without a body of its own, the copy's colliders attach to the line's body and move with it.
  EXPECT_EQ(copy->get_component<platform::RigidBody2D>(), nullptr);
  EXPECT_EQ(copy->layer(), 0);
  EXPECT_FALSE(copy->get_component<platform::PathLineRenderer>()->enabled());
  for (const char* cap : {"zaciatok", "koniec"}) {
    // The caps are nodes with layers of their own, so moving only their parent to layer 0 would
    // not be enough.
    EXPECT_EQ(copy->find(cap)->layer(), 0) << cap;
    EXPECT_FALSE(sprite_on(copy->find(cap))) << cap;
  }
  EXPECT_FALSE(sprite_on(copy->find("zaciatok/obrys")));
  // Its colliders sit on the line's body, beside the line's own.
  auto* copy_collider = copy->get_component<platform::PathCollider2D>();
  EXPECT_EQ(copy_collider->attached_rigidbody(), &lv.body());
  EXPECT_GT(copy_collider->shape_count(), 0);
  EXPECT_EQ(copy->find("zaciatok")->get_component<platform::CircleCollider2D>()->attached_rigidbody(),
            &lv.body());
  EXPECT_FLOAT_EQ(lv.body().mass(), 3);
}

TEST(LineBody, AStrokeUnfinishedWhenTheLevelIsDecidedStaysOutOfTheSimulation) {
  for (bool won : {true, false}) {
    test::DrawingLevel lv(1);
    // The stroke must begin before the level is decided, and macka_odistena stays false here so
    // that a release of the cat would show.
    lv.press({2, 3});
    for (Vec2 p : test::DrawingLevel::along({2, 3}, {4, 3}, 0.2f)) lv.hold(p);
    if (won)
      well_done_skript::find()->well_done_prid();
    else
      _game::on_main_camera()->failed_prid();
    lv.release({4, 3});
    // The extra frames would expose a body switched on late, after the release itself.
    lv.g().frames(30);
    EXPECT_FALSE(lv.body().simulated()) << won;
    EXPECT_FALSE(macka_controller::macka_odistena) << "the cat was not released";
    // A win hides the pen; a loss suspends drawing, which then touches nothing at all.
    if (won) {
      EXPECT_FALSE(lv.dl().pero->active_self());
    }
  }
}

TEST(LineBody, TheFirstFinishedStrokeReleasesTheCatAndFadesTheHint) {
  test::DrawingLevel lv(5);  // shows its hint by itself
  test::LogLines log;
  lv.g().seconds(0.5);
  ASSERT_TRUE(_game::hint);
  auto hint_lines = _game::hint->get_components_in_children<platform::PathLine>(true);
  ASSERT_FALSE(hint_lines.empty());
  EXPECT_NEAR(hint_lines[0]->vertex_color().a, 0.7f, 1e-3f);

  EXPECT_FALSE(macka_controller::macka_odistena);
  lv.press({3, 4});
  lv.hold({3.6f, 4});
  EXPECT_FALSE(macka_controller::macka_odistena) << "not before the stroke ends";
  // Ending the stroke is what sets the flag; the press and the hold before it leave it false.
  lv.release({3.6f, 4});
  EXPECT_TRUE(macka_controller::macka_odistena);
  lv.g().seconds(0.3);
  EXPECT_FLOAT_EQ(hint_lines[0]->vertex_color().a, 0);

  lv.stroke(test::DrawingLevel::along({6, 4.5f}, {7, 4.5f}, 0.2f));
  // The second stroke finds the cat already released, so the message is still logged only once.
  EXPECT_EQ(log.count_containing("odistujem macku"), 1);
}

TEST(LineBody, AStrokeLetGoBeforeItsFirstVertexLeavesNoBody) {
  test::DrawingLevel lv(1);
  macka_controller::macka_odistena = true;
  lv.wall({5, 3.5f}, {2, 1});
  lv.press({5, 3.5f});
  // The wall's bottom edge is at y = 3, so this point is 0.4 clear of it. The line node now
  // exists, but its first vertex would come with a further move, which the release cuts off.
  lv.hold({5, 2.6f});  // out of the wall: the line begins
  ASSERT_EQ(lv.lines().size(), 1u);
  lv.release({5, 2.6f});
  // The node has to be gone one frame later, not at the moment of the release.
  lv.g().frames(1);
  EXPECT_TRUE(lv.lines().empty());
}

TEST(LineSkript, DrawsThroughItsObjectsAndDropsDestroyedOnes) {
  test::DrawingLevel lv(1);
  auto& scene = lv.g().engine().scenes().active();
  Node* a = scene.create_node("a");
  Node* b = scene.create_node("b");
  Node* c = scene.create_node("c");
  a->set_position({1, 1, 0});
  b->set_position({2, 3, 0});
  c->set_position({4, 1, 0});
  Node* rope = scene.create_node("lano");
  auto& lr = rope->add_component<platform::LineRenderer>();
  auto& ls = rope->add_component<line_skript>();
  ls.objekty = {a};
  lv.g().frames(2);
  EXPECT_EQ(lr.position_count(), 0) << "one object is no line";
  ls.objekty = {a, b, c};
  lv.g().frames(1);
  ASSERT_EQ(lr.position_count(), 3);
  EXPECT_EQ(lr.get_position(1), Vec2(2, 3));
  // Moving a node without touching the list shows that positions are read again as frames pass,
  // not stored when the list is set.
  b->set_position({2, 4, 0});
  lv.g().frames(1);
  EXPECT_EQ(lr.get_position(1), Vec2(2, 4));
  b->destroy();
  lv.g().frames(2);
  // The destroyed entry leaves the list itself, so the later object moves down from index 2 to 1
  // and the line runs straight from a to c.
  ASSERT_EQ(ls.objekty.size(), 2u);
  EXPECT_EQ(lr.position_count(), 2);
  EXPECT_EQ(lr.get_position(1), Vec2(4, 1));
}

}  // namespace
