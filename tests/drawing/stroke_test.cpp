// Strokes from the pointer: when they start, how the pointer becomes vertices, and
// what walls, hazards and the interface do to them.
#include <gtest/gtest.h>

#include "app/composition.h"
#include "cat/macka_controller.h"
#include "drawing/dotyk_skript.h"
#include "drawing_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/rect_transform.h"

using namespace mnau;
using namespace mnau::game;
using platform::Node;
using platform::Vec2;

namespace {

constexpr float kEps = 1e-4f;

#define EXPECT_VEC_NEAR(a, b, eps)      \
  do {                                  \
    Vec2 a_ = (a), b_ = (b);            \
    EXPECT_NEAR(a_.x, b_.x, eps) << #a; \
    EXPECT_NEAR(a_.y, b_.y, eps) << #a; \
  } while (0)

TEST(Sampling, FirstOnPressSecondOnFirstMoveThenHalfUnitSteps) {
  test::DrawingLevel lv(1);
  macka_controller::macka_odistena = true;
  const float budget = DrawLine::mnozstvo_atramentu;
  auto count = [&] { return lv.path().vertex_count(); };
  auto x = [&](int i) { return lv.path().vertex(i).x; };

  lv.press({2, 3});
  EXPECT_EQ(count(), 1);
  for (int i = 0; i < 5; ++i) lv.hold({2, 3});  // holding still adds nothing
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(DrawLine::mnozstvo_atramentu, budget - 1);

  lv.hold({2.05f, 3});  // any move: the second vertex
  EXPECT_EQ(count(), 2);
  lv.hold({2.3f, 3});
  lv.hold({2.5f, 3});
  // 0.55 from where the last vertex was appended, but the newest vertex stands only
  // 0.5 from the one before it: it follows.
  lv.hold({2.6f, 3});
  EXPECT_EQ(count(), 2);
  EXPECT_NEAR(x(1), 2.6f, kEps);
  lv.hold({2.7f, 3});  // now both are over 0.5: the follower stays where it was
  ASSERT_EQ(count(), 3);
  EXPECT_NEAR(x(1), 2.6f, kEps);
  EXPECT_NEAR(x(2), 2.7f, kEps);
  for (int i = 0; i < 5; ++i) lv.hold({2.7f, 3});
  EXPECT_EQ(count(), 3);
  lv.hold({3.0f, 3});
  lv.hold({3.3f, 3});  // 0.6 from the append, the follower 0.4 from its neighbour
  EXPECT_EQ(count(), 3);
  lv.hold({3.4f, 3});
  EXPECT_EQ(count(), 4);
  EXPECT_EQ(DrawLine::mnozstvo_atramentu, budget - 4);
  EXPECT_EQ(lv.dl().m_Points.size(), 4u);
}

TEST(Sampling, TheRealPointerDrawsUnderItselfInTheSameFrame) {
  test::DrawingLevel lv(1);
  macka_controller::macka_odistena = true;
  auto& g = lv.g();
  g.pointer_down({2, 3});
  g.frames(1);
  ASSERT_EQ(lv.lines().size(), 1u);
  EXPECT_EQ(lv.path().vertex_count(), 1);
  EXPECT_VEC_NEAR(lv.path().vertex(0), Vec2(2, 3), 0.02f);
  EXPECT_GT(lv.path().mesh().vertex_count(), 0u) << "built in the frame of the press";
  Node& pen = *lv.dl().pero;
  EXPECT_TRUE(pen.active_self());
  EXPECT_VEC_NEAR(pen.position().xy(), Vec2(2, 3), 0.02f);

  for (float px = 2.25f; px <= 7.01f; px += 0.25f) {
    g.pointer_move({px, 3});
    g.frames(1);
    // The newest vertex is where the pointer is in this very frame.
    EXPECT_VEC_NEAR(lv.path().vertex(lv.path().vertex_count() - 1), Vec2(px, 3), 0.02f);
  }
  g.pointer_up({7, 3});
  g.frames(1);
  EXPECT_FALSE(pen.active_self());
  EXPECT_TRUE(lv.body().simulated());
  const auto& v = lv.path().vertices();
  for (size_t i = 2; i < v.size(); ++i) {
    float gap = Vec2::distance(v[i], v[i - 1]);
    EXPECT_GT(gap, 0.5f) << i;
    EXPECT_LE(gap, 0.5f + 0.5f + 0.03f) << i;  // 0.5 plus at most two frames' travel
  }
}

TEST(PressOnObstacle, NearAWallNoStrokeStartsDraggingOutStartsAtTheEdge) {
  test::DrawingLevel lv(1);
  macka_controller::macka_odistena = true;
  lv.wall({5, 3.5f}, {2, 1});  // x 4..6, y 3..4
  struct Press {
    Vec2 at;
    bool starts;
  };
  for (Press c : {Press{{5, 3.5f}, false},      // inside
                  Press{{3.92f, 3.5f}, false},  // the wall 0.08 to the right
                  Press{{3.88f, 3.5f}, false},  // 0.12 to the right
                  Press{{5, 2.88f}, false},     // 0.12 below
                  Press{{3.8f, 3.5f}, true},    // 0.2 left: clear
                  Press{{5, 2.8f}, true}}) {    // 0.2 below: clear
    size_t before = lv.lines().size();
    lv.press(c.at);
    EXPECT_EQ(lv.lines().size() - before, c.starts ? 1u : 0u) << c.at.x << "," << c.at.y;
    EXPECT_EQ(lv.dl().zaciatok_v_dotyku, !c.starts);
    lv.release(c.at);
  }

  // Pressed inside, dragged out downwards: the stroke starts 0.2 outside the bottom edge
  // on the way back to the last point inside.
  size_t before = lv.lines().size();
  lv.press({5.3f, 3.5f});
  lv.hold({5.3f, 3.2f});
  EXPECT_EQ(lv.lines().size(), before);
  lv.hold({5.3f, 2.6f});  // out: the line begins, its caps at the entry point
  ASSERT_EQ(lv.lines().size(), before + 1);
  EXPECT_VEC_NEAR(lv.dl().zaciatok->position().xy(), Vec2(5.3f, 2.8f), kEps);
  lv.hold({5.3f, 2.4f});
  EXPECT_VEC_NEAR(lv.path().vertex(0), Vec2(5.3f, 2.8f), kEps);
  EXPECT_VEC_NEAR(lv.dl().mousePosition_zaloha.xy(), Vec2(5.3f, 2.4f), kEps);
  lv.hold({5.3f, 2.2f});
  EXPECT_EQ(lv.path().vertex_count(), 2);
  lv.release({5.3f, 2.2f});
}

TEST(PressOnObstacle, HazardsNeverBlockDrawing) {
  test::DrawingLevel lv(1);
  macka_controller::macka_odistena = true;
  lv.wall({5, 3.5f}, {2, 1}, "smrt_pichliac");
  lv.press({5, 3.5f});
  ASSERT_EQ(lv.lines().size(), 1u);
  for (Vec2 p : test::DrawingLevel::along({5, 3.5f}, {8, 3.5f}, 0.2f)) lv.hold(p);
  EXPECT_FALSE(lv.dl().kapsla->active_self());
  EXPECT_GE(lv.path().vertex_count(), 5);
  lv.release({8, 3.5f});
}

TEST(BlockedStroke, StopsAtTheWallShowsTheCapsuleAndResumes) {
  test::DrawingLevel lv(1);
  macka_controller::macka_odistena = true;
  lv.wall({5, 3.5f}, {0.6f, 3});  // x 4.7..5.3, y 2..5
  DrawLine& d = lv.dl();
  Node& kapsla = *d.kapsla;

  lv.press({2, 3.5f});
  for (Vec2 p : test::DrawingLevel::along({2, 3.5f}, {4.2f, 3.5f}, 0.2f)) lv.hold(p);
  EXPECT_FALSE(kapsla.active_self());
  int n = lv.path().vertex_count();
  Vec2 last = lv.path().vertex(n - 1);
  EXPECT_NEAR(last.x, 4.2f, kEps);

  for (Vec2 p : test::DrawingLevel::along({4.2f, 3.5f}, {6.5f, 3.9f}, 0.2f)) lv.hold(p);
  // Beyond the wall: the line stays, the capsule spans from its end to the pointer.
  n = lv.path().vertex_count();
  Vec2 end = lv.path().vertex(n - 1);
  EXPECT_LT(end.x, 4.7f - 0.15f);
  lv.hold({7, 4.2f});
  Vec2 p{6.5f, 3.9f};
  lv.hold(p);
  EXPECT_EQ(lv.path().vertex_count(), n);
  EXPECT_VEC_NEAR(lv.path().vertex(n - 1), end, kEps);
  ASSERT_TRUE(kapsla.active_self());
  EXPECT_VEC_NEAR(kapsla.position().xy(), (end + p) * 0.5f, kEps);
  Vec2 dir = p - end;
  EXPECT_NEAR(kapsla.rotation(), std::atan2(dir.y, dir.x) * platform::kRad2Deg + 90, 1e-3f);
  auto* sprite = kapsla.get_component<platform::SpriteRenderer>();
  EXPECT_NEAR(sprite->size.y, dir.length(), kEps);
  EXPECT_NEAR(kapsla.get_component<platform::CapsuleCollider2D>()->size().y, dir.length(), kEps);
  EXPECT_VEC_NEAR(d.koniec->position().xy(), end, kEps);
  // It shows where the blocked way overlaps the wall (seen by its trigger).
  lv.hold(p);
  EXPECT_GT(kapsla.get_component<dotyk_skript>()->pocet_dotykov, 0);
  EXPECT_TRUE(sprite->enabled());

  // Back on this side, where the straight way is clear: drawing goes on.
  for (Vec2 q : test::DrawingLevel::along(p, {3.5f, 2.5f}, 0.2f)) lv.hold(q);
  EXPECT_FALSE(kapsla.active_self());
  EXPECT_GT(lv.path().vertex_count(), n + 1);
  lv.release({3.5f, 2.5f});
  EXPECT_TRUE(lv.body().simulated());
}

TEST(BlockedStroke, TheCapsuleStaysHiddenWhereTheWayOverlapsNothing) {
  test::DrawingLevel lv(1);
  macka_controller::macka_odistena = true;
  lv.wall({5, 3.5f}, {0.6f, 3});
  lv.press({3, 3.5f});
  for (Vec2 p : test::DrawingLevel::along({3, 3.5f}, {4.6f, 3.5f}, 0.2f)) lv.hold(p);
  // 0.1 from the wall: blocked by the disc, but the capsule touches nothing.
  for (int i = 0; i < 3; ++i) lv.hold({4.6f, 3.5f});
  Node& kapsla = *lv.dl().kapsla;
  ASSERT_TRUE(kapsla.active_self());
  EXPECT_EQ(kapsla.get_component<dotyk_skript>()->pocet_dotykov, 0);
  EXPECT_FALSE(kapsla.get_component<platform::SpriteRenderer>()->enabled());
  lv.release({4.6f, 3.5f});
}

TEST(StrokeStart, NotOnInterfaceButtonsNorInTheMenu) {
  {
    test::DrawingLevel lv(1);
    macka_controller::macka_odistena = true;
    auto& g = lv.g();
    Node& btn = g.get("Canvas/game_ui/restart3_btn");
    Vec2 at = btn.get_component<platform::RectTransform>()->screen_quad().bounds().center();
    g.pointer_down_screen(at);
    g.frames(1);
    g.pointer_move_screen(at + Vec2{-200, 150});
    g.frames(3);
    g.pointer_up_screen(at + Vec2{-200, 150});
    g.frames(1);
    EXPECT_TRUE(lv.lines().empty());
  }
  {
    reset_game_state();
    test::HeadlessGame::Options o;
    o.level = 0;
    test::HeadlessGame g(o);
    g.seconds(1.5);
    DrawLine* d = DrawLine::find();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->enabled());
    g.drag({{-3, 0}, {3, 0}});
    int lines = 0;
    for (Node* c : d->node().children()) lines += c->name() == "ciara";
    EXPECT_EQ(lines, 0);
  }
}

TEST(StrokeStart, AReleaseMissedWhileSuspendedLeavesTheStrokeAndTheNextPressBeginsAnew) {
  test::DrawingLevel lv(1);
  macka_controller::macka_odistena = true;
  lv.stroke(test::DrawingLevel::along({2, 3}, {3, 3}, 0.2f));  // a finished first stroke
  lv.press({2, 4});
  lv.hold({2.6f, 4});
  _game::kreslenie_pozastavene = true;  // a panel comes in
  lv.release({2.6f, 4});
  _game::kreslenie_pozastavene = false;
  Node& unfinished = lv.line();
  lv.press({5, 4});
  lv.hold({5.6f, 4});
  lv.release({5.6f, 4});
  ASSERT_EQ(lv.lines().size(), 3u);
  EXPECT_FALSE(unfinished.get_component<platform::RigidBody2D>()->simulated());
  EXPECT_TRUE(lv.body().simulated());
}

}  // namespace
