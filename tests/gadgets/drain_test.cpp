// The drain button: pressed once by the cat, it sinks and lowers its water over 3 s,
// or switches its laser off at once.
#include "gadget_fixture.h"
#include "gadgets/vypustac_vody_skript.h"

using namespace mnau;
using namespace mnau::test;
using game::vypustac_vody_skript;
using platform::Node;
using platform::Vec2;

namespace {

// Raw pointers to what drain_with places in the level. Both nodes hang under the level node, so
// use them only while the HeadlessGame of the same test is alive.
struct Drain {
  Node* button;
  Node* target;
  vypustac_vody_skript* skript;
};

// A button under the cat's start and a target away from everything.
Drain drain_with(HeadlessGame& g, const std::string& target_prefab, const std::string& target_name) {
  Node& target = gadget(target_prefab, {-8, -2});
  target.set_name(target_name);
  Node& button = gadget("gadgets/vypustac", {6, 4});
  auto* s = button.get_component<vypustac_vody_skript>();
  // The target is assigned before the first frame runs, because a button that reaches that frame
  // with no voda logs the red POZOR line, as the last test here checks.
  s->voda = &target;
  g.frames(1);
  return {&button, &target, s};
}

TEST(Drain, TheCatPressesItOnceAndTheWaterSinksOverThreeSeconds) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  LogLines log;
  Drain d = drain_with(g, "gadgets/voda", "voda");
  d.skript->posun_vody = 2.5f;
  // Both heights are read before the press, since every later check is a distance sunk from them,
  // not an absolute position.
  const float button_y = d.button->position().y, water_y = d.target->position().y;
  // Calling the handler directly stands in for a physics contact, so the press happens exactly at
  // t0 and the times below can be checked to within a few frames.
  d.skript->on_trigger_enter(collider_of(cat()));
  const double t0 = g.time();
  EXPECT_TRUE(d.skript->vypustac_stlaceny);
  EXPECT_EQ(log.count("vypustam vodu"), 1);
  EXPECT_EQ(count_calls(g, "one_shot gramec/flush_button"), 1);
  EXPECT_EQ(count_calls(g, "one_shot gramec/flush"), 0) << "the flush comes a moment later";
  run_until(g, t0, 0.12);
  EXPECT_EQ(count_calls(g, "one_shot gramec/flush"), 1);
  // At 0.76 s the two movements are told apart: the button has already gone its whole 0.45 down,
  // while the water must still be more than 0.1 above its final depth of 2.5.
  run_until(g, t0, 0.76);
  EXPECT_NEAR(d.button->position().y, button_y - 0.45f, 1e-3);
  EXPECT_GT(d.target->position().y, water_y - 2.5f + 0.1f) << "still sinking";
  run_until(g, t0, 3.02);
  EXPECT_NEAR(d.target->position().y, water_y - 2.5f, 1e-3);
  EXPECT_TRUE(d.target->active_self());

  // A second press does nothing.
  d.skript->on_trigger_enter(collider_of(cat()));
  // Half a second gives a wrongly restarted sequence time to show itself as a second log line, a
  // second click or water below the 2.5 already sunk.
  g.seconds(0.5);
  EXPECT_EQ(log.count("vypustam vodu"), 1);
  EXPECT_EQ(count_calls(g, "one_shot gramec/flush_button"), 1);
  EXPECT_NEAR(d.target->position().y, water_y - 2.5f, 1e-3);
}

TEST(Drain, AnythingButTheCatLeavesItUnpressed) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  Drain d = drain_with(g, "gadgets/voda", "voda");
  // One button serves all four names, so the sound count after the loop covers them together. The
  // flag is checked inside the loop so that a failure names the block that caused it.
  for (const char* name : {"jedlo", "ciara", "klbko_vzor3", "odpratavac"}) {
    d.skript->on_trigger_enter(collider_of(*block(name, {0, 4}, {0.3f, 0.3f})));
    EXPECT_FALSE(d.skript->vypustac_stlaceny) << name;
  }
  EXPECT_EQ(count_calls(g, "one_shot gramec/flush_button"), 0);
}

TEST(Drain, ALaserTargetGoesOffAtOnceWithoutTheFlush) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  Drain d = drain_with(g, "gadgets/laser", "laser_smrt");
  const float button_y = d.button->position().y;
  // Kept for an exact comparison at the end: a laser target must not move at all, so no tolerance
  // is given.
  const Vec2 laser_at = d.target->position().xy();
  d.skript->on_trigger_enter(collider_of(cat()));
  EXPECT_FALSE(d.target->active_self()) << "off at once";
  EXPECT_EQ(count_calls(g, "one_shot gramec/flush_button"), 1);
  // One second is well past the moment a water target's flush would have played (by 0.12 s) and
  // past the end of the button's own travel (by 0.76 s), so a zero count here means the flush is
  // not coming.
  g.seconds(1);
  EXPECT_EQ(count_calls(g, "one_shot gramec/flush"), 0);
  EXPECT_NEAR(d.button->position().y, button_y - 0.45f, 1e-3);
  EXPECT_EQ(d.target->position().xy(), laser_at) << "a laser does not sink";
}

TEST(Drain, TheRealCatFallingOnItPressesIt) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  // Level 1 holds the cat in the air until the first stroke. Without this release it would never
  // fall, and unlike the other tests this one needs a real contact to press the button.
  controller().odisti_macku();
  // The cat falls from its start onto a button; beside it stands water.
  Node& water = gadget("gadgets/voda", {0, -2.6f});
  water.set_local_scale({1, 3, 1});
  Node& button = gadget("gadgets/vypustac", {cat().position().x, -4.6f});
  auto* s = button.get_component<vypustac_vody_skript>();
  s->voda = &water;
  s->posun_vody = 4;
  // The wait covers the fall and only part of the sinking. The water may go down 4 units, yet the
  // check asks for just over 1 (below -3.6), so the exact moment of landing does not matter.
  g.seconds(2.5);
  EXPECT_TRUE(s->vypustac_stlaceny);
  EXPECT_LT(water.position().y, -2.6f - 1) << "sinking";
}

TEST(Drain, AButtonWithoutATargetSaysSoAndDoesNothing) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  LogLines log;
  Node& button = gadget("gadgets/vypustac", {6, 4});
  g.frames(1);
  EXPECT_EQ(log.count("<color=red>POZOR!!!! nezadefinovana voda!!!!</color>"), 1);
  auto* s = button.get_component<vypustac_vody_skript>();
  const float y = button.position().y;
  s->on_trigger_enter(collider_of(cat()));
  g.seconds(1);
  // The press is still recorded without a target; what is left out is its effect, so there is no
  // click and the button keeps its exact height.
  EXPECT_TRUE(s->vypustac_stlaceny);
  EXPECT_EQ(count_calls(g, "one_shot gramec/flush_button"), 0);
  EXPECT_EQ(button.position().y, y);
}

}  // namespace
