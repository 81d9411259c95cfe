// The yarn-ball spawner: timing, the template cycle and where the balls start.
#include "gadget_fixture.h"
#include "gadgets/rodidlo_skript.h"

using namespace mnau;
using namespace mnau::test;
using game::rodidlo_skript;
using platform::Node;
using platform::Vec2;

namespace {

// Returns the spawner's active yarn balls in child order, so back() is the newest. Templates share
// the name prefix, and the active check is what keeps inactive ones out. The list can be empty,
// and back() is valid only after a spawn.
std::vector<Node*> balls(Node& spawner) {
  std::vector<Node*> out;
  for (Node* c : spawner.children())
    if (c->name().rfind("klbko_vzor", 0) == 0 && c->active_self()) out.push_back(c);
  return out;
}

std::string picture(Node& ball) { return ball.get_component<platform::SpriteRenderer>()->sprite.path; }

TEST(Spawner, FirstBallAfterOneSecondThenEveryThreeFromTemplatesThreeFourOneTwo) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  const Vec2 at{0, 4};
  Node& spawner = gadget("gadgets/rodidlo", at);
  g.frames(1);
  const double t0 = g.time();
  struct Spawn {
    double time;
    std::string picture;
    Vec2 start;
    float scale;
  };
  std::vector<Spawn> spawns;
  auto* s = spawner.get_component<rodidlo_skript>();
  // A spawn is noticed by the change of nahoda, the number of the next template. The loop
  // therefore advances one frame at a time and reads each new ball before it has fallen far.
  int next = s->nahoda;
  // The limit of 11.5 s lies between the fourth ball at 10 s and a fifth at 13 s, so exactly four
  // are recorded.
  while (g.time() < t0 + 11.5) {
    g.frames(1);
    if (s->nahoda == next) continue;
    next = s->nahoda;
    Node* b = balls(spawner).back();  // the newest; older ones may have fallen out already
    spawns.push_back({g.time() - t0, picture(*b), b->position().xy(), b->local_scale().x});
  }
  const double expected[] = {1, 4, 7, 10};
  const char* templates[] = {"klbko3", "klbko4", "klbko1", "klbko2"};
  ASSERT_EQ(spawns.size(), 4u);
  for (size_t i = 0; i < spawns.size(); ++i) {
    // The allowance grows from 0.02 s for the first ball to 0.08 s for the fourth, because each
    // wait begins from the late end of the one before.
    EXPECT_NEAR(spawns[i].time, expected[i], 0.02 * static_cast<double>(i + 1)) << i;  // a frame's overshoot each
    EXPECT_NE(spawns[i].picture.find(templates[i]), std::string::npos) << spawns[i].picture;
    EXPECT_LE(std::abs(spawns[i].start.x - at.x), 2.0f) << i;
    EXPECT_NEAR(spawns[i].start.y, at.y, 0.3f) << "at the spawner's height (one frame of fall)";
    EXPECT_GE(spawns[i].scale, 0.2f - 1e-6f);
    EXPECT_LE(spawns[i].scale, 0.35f + 1e-6f);
  }
  EXPECT_EQ(s->nahoda, 3) << "back round to the third";
}

TEST(Spawner, EachBallStartsAtTheSpawnersHeightWithinTwoUnitsAndUnturned) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  Node& spawner = gadget("gadgets/rodidlo", {1, 3});
  // The spawner is tilted so that a ball taking over its rotation would show 20 degrees instead of
  // 0.
  spawner.set_rotation(20);
  g.frames(1);
  auto* s = spawner.get_component<rodidlo_skript>();
  // Both start outside the allowed range of -1 to 3, so the first ball replaces them.
  float lo = 9, hi = -9;
  // No frame runs inside the loop, so the balls have not begun to fall and their height can be
  // checked to 1e-4.
  for (int i = 0; i < 40; ++i) {
    s->vytvor_klbko();
    Node* b = balls(spawner).back();
    EXPECT_NEAR(b->position().y, 3, 1e-4);
    EXPECT_NEAR(b->rotation(), 0, 1e-3);
    lo = std::min(lo, b->position().x);
    hi = std::max(hi, b->position().x);
  }
  EXPECT_GE(lo, -1 - 1e-4);
  EXPECT_LE(hi, 3 + 1e-4);
  EXPECT_GT(hi - lo, 2) << "spread out";
}

TEST(Spawner, AMissingTemplateIsAContentErrorNamingIt) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  Node& spawner = gadget("gadgets/rodidlo", {1, 3});
  // The cycle begins with the third template, so removing that one makes the very first call fail.
  spawner.find("klbko_vzor3")->destroy();
  g.frames(1);
  try {
    spawner.get_component<rodidlo_skript>()->vytvor_klbko();
    // Reached only if the call returns normally. An exception of another type is not caught below
    // and fails the test too.
    FAIL();
  } catch (const platform::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("klbko_vzor3"), std::string::npos) << e.what();
  }
}

}  // namespace
