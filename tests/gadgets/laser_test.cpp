// The laser: food that touches the beam loses the level, is zapped up and burnt, and
// the beam bends to it for 0.4 s; nothing else it touches counts.
#include "gadget_fixture.h"
#include "gadgets/laser_skript.h"

using namespace mnau;
using namespace mnau::test;
using game::_game;
using game::laser_skript;
using platform::Color;
using platform::Node;
using platform::PathLine;
using platform::Vec2;

namespace {

Color tint(Node& n) { return n.get_component<platform::SpriteRenderer>()->color(); }
// Only the red channel is compared with the burnt colour, within 0.01. The node must have a
// SpriteRenderer, because tint dereferences it unchecked.
bool darkened(Node& n) { return std::abs(tint(n).r - laser_skript::kSpalena.r) < 0.01f; }

TEST(Laser, FoodTouchingTheBeamLosesIsZappedBurntAndBendsTheBeamForFourTenths) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  Node& jedlo = *level_node().find("jedlo");
  const Vec2 f = jedlo.position().xy();
  // The beam starts 3 units left of the food and 0.1 above its centre, so it runs through the food
  // and the contact comes from physics, not from a direct call.
  Node& laser = gadget("gadgets/laser", f + Vec2{-3, 0.1f});
  auto& beam = *laser.get_component<PathLine>();
  const Vec2 middle = beam.vertex(1);
  // The contact needs a physics step to be reported, so a few frames are allowed. Stopping on the
  // first failed one is what lets t0 be worked back to the zap.
  for (int i = 0; i < 3 && !_game::failed_vybehlo; ++i) g.frames(1);
  ASSERT_TRUE(_game::failed_vybehlo) << "food in the beam loses the level";
  const double t0 = g.time() - platform::Time::kFixedStep;  // the zap's frame began here
  EXPECT_EQ(count_calls(g, "one_shot gramec/elektrika"), 1);
  EXPECT_EQ(count_calls(g, "one_shot gramec/meow1"), 1);
  // Beam vertices are relative to the laser, so the food's world position is converted first. With
  // the offset above, the middle should land near (3, -0.1).
  EXPECT_NEAR(beam.vertex(1).x, f.x - laser.position().x, 0.1f);
  EXPECT_NEAR(beam.vertex(1).y, f.y - laser.position().y, 0.1f);
  auto& glow = *laser.find("ziara")->get_component<PathLine>();
  EXPECT_EQ(glow.vertex(1), beam.vertex(1)) << "the glow bends with the beam";
  g.frames(1);
  EXPECT_GT(rb(&jedlo)->velocity().y, 5) << "zapped upwards";
  run_until(g, t0, 0.25);
  Node* picture = nullptr;
  // Ends on the last active child, which is the picture the laser burns; the test of the burnt
  // child below goes through the other cases.
  for (Node* c : jedlo.children())
    if (c->active_self()) picture = c;
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(darkened(*picture)) << "the shown picture is burnt";
  // The checks at 0.36 s and 0.44 s bracket the 0.4 s bend: still bent at the first, exactly back
  // at the old middle at the second.
  run_until(g, t0, 0.36);
  EXPECT_NE(beam.vertex(1), middle);
  run_until(g, t0, 0.44);
  EXPECT_EQ(beam.vertex(1), middle);
  // The glow gets one frame more than the beam, so it may follow the straightening a frame late.
  g.frames(1);
  EXPECT_EQ(glow.vertex(1), middle);
}

TEST(Laser, OnlyFoodOfAnUndecidedLevelCounts) {
  struct Case {
    const char* name;
    bool won, lost;
    bool loses;
  } cases[] = {
      {"macka1", false, false, false},  // the cat's death by laser is the cat's own
      {"ciara", false, false, false},
      {"jedlo2", false, false, true},
      {"jedlo", true, false, false},  // after the win
      {"jedlo", false, true, false},  // after the loss: no second zap
  };
  for (const Case& c : cases) {
    HeadlessGame g(at_level(1));
    until_cat(g);
    Node& laser = gadget("gadgets/laser", {-8, 4});
    g.frames(1);
    auto& beam = *laser.get_component<PathLine>();
    const Vec2 middle = beam.vertex(1);
    Node* touching = block(c.name, {0, 4}, {0.5f, 0.5f});
    // The flags are set only after all frames have run and straight before the call, so the game
    // has no chance to react to them and the handler sees exactly this state.
    _game::well_done_vybehlo = c.won;
    _game::failed_vybehlo = c.lost;
    laser.get_component<laser_skript>()->on_trigger_enter(collider_of(*touching));
    // A level that starts out lost stays lost, so this flag cannot show whether a second zap
    // happened. The sound count and the unbent beam below decide that case.
    EXPECT_EQ(_game::failed_vybehlo, c.loses || c.lost) << c.name;
    EXPECT_EQ(count_calls(g, "one_shot gramec/elektrika"), c.loses ? 1 : 0) << c.name;
    EXPECT_EQ(beam.vertex(1) != middle, c.loses) << c.name;
  }
}

TEST(Laser, BurnsTheLastActiveChildOrTheFoodItself) {
  struct Case {
    bool a_active, b_active;
    const char* burnt;  // "" for the food item itself
  } cases[] = {{true, true, "b"}, {true, false, "a"}, {false, true, "b"}, {false, false, ""}};
  for (const Case& c : cases) {
    HeadlessGame g(at_level(1));
    until_cat(g);
    Node& laser = gadget("gadgets/laser", {-8, 4});
    Node* jedlo = block("jedlo_test", {0, 4}, {0.5f, 0.5f});
    // The food needs a renderer of its own in every case: it is burnt itself when no child is
    // active, and the count at the end reads its tint as well.
    jedlo->add_component<platform::SpriteRenderer>();
    for (const char* name : {"a", "b"}) {
      // Creation order matters: a comes before b, so with both active b is the last active child
      // and the one expected to burn.
      Node* child = jedlo->scene()->create_node(name, jedlo);
      child->add_component<platform::SpriteRenderer>();
      child->set_active(name[0] == 'a' ? c.a_active : c.b_active);
    }
    g.frames(1);
    laser.get_component<laser_skript>()->on_trigger_enter(collider_of(*jedlo));
    g.seconds(0.25);
    Node& expected = *c.burnt ? *jedlo->find(c.burnt) : *jedlo;
    EXPECT_TRUE(darkened(expected)) << c.a_active << c.b_active;
    // Each darkened result adds 0 or 1, so a sum of 1 together with the check above proves that
    // the other two pictures kept their tint.
    int burnt = darkened(*jedlo) + darkened(*jedlo->find("a")) + darkened(*jedlo->find("b"));
    EXPECT_EQ(burnt, 1) << "only one picture is burnt";
  }
}

TEST(Laser, TheEmittersSitOnTheBeamsEnds) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  auto& res = platform::Resources::current();
  Node* laser = platform::instantiate(res.prefab("gadgets/laser"), &level_node());
  // The vertical beam is set before the first frame, so the emitters are placed from these
  // vertices. The far end is then at -2 + 4 = 2 in the world, and the beam's direction, straight
  // up, is 90 degrees.
  laser->get_component<PathLine>()->set_vertices({{0, 0}, {0, 2}, {0, 4}});
  laser->set_position(platform::Vec3(-8, -2, 0));
  g.frames(1);
  EXPECT_EQ(laser->find("zaciatok")->position().xy(), Vec2(-8, -2));
  EXPECT_NEAR(laser->find("koniec")->position().y, 2, 1e-4);
  EXPECT_NEAR(laser->find("zaciatok")->rotation(), 90, 1e-3) << "facing along the beam";
}

}  // namespace
