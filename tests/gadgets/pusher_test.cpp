// The pusher: drives the cat or the first food item along its own direction.
#include "gadget_fixture.h"
#include "gadgets/posuvko_skript.h"

using namespace mnau;
using namespace mnau::test;
using game::posuvko_skript;
using platform::Node;
using platform::Vec2;

namespace {

TEST(Pusher, TurnedNinetyDegreesItDrivesTheCatStraightUpAtThreeUnitsPerSecond) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  controller().odisti_macku();
  const Vec2 start = cat().position().xy();
  Node& p = gadget("gadgets/posuvko", start + Vec2{0, 1.5f}, 90);
  auto* s = p.get_component<posuvko_skript>();
  EXPECT_NEAR(s->smer().x, 0, 1e-6);
  EXPECT_NEAR(s->smer().y, 1, 1e-6);
  // A few frames let physics report the overlap. The two assertions that follow stop the test
  // early if the cat was never touched, since the speed measured later would then mean nothing.
  g.frames(3);
  ASSERT_EQ(s->pocet_dotykov, 1);
  ASSERT_EQ(s->collider.get(), &collider_of(cat()));
  const float y0 = cat().position().y;
  // At 3 - 9.81 / 60 = 2.8365 units per second the cat rises about 1.42 units in this time, so the
  // pusher's area has to be tall enough to hold it throughout.
  g.seconds(0.5);
  // Set before each step; gravity then takes its one step's share.
  EXPECT_NEAR((cat().position().y - y0) / 0.5f, 3 - 9.81f / 60, 0.05f);
  EXPECT_NEAR(cat_body().velocity().x, 0, 0.05f);
  EXPECT_NEAR(cat().position().x, start.x, 0.05f) << "straight up";
}

TEST(Pusher, AHeldCatIsNotMoved) {
  HeadlessGame g(at_level(1));
  until_cat(g);  // level 1 holds the cat in the air until the first stroke
  ASSERT_TRUE(cat_body().is_kinematic());
  const Vec2 start = cat().position().xy();
  Node& p = gadget("gadgets/posuvko", start, 90);
  g.seconds(0.5);
  // The touch is counted even though nothing moves, which shows that the cat stays put because its
  // body is kinematic and not because the pusher missed it.
  EXPECT_EQ(p.get_component<posuvko_skript>()->pocet_dotykov, 1);
  EXPECT_NEAR(cat().position().y, start.y, 1e-3);
  EXPECT_NEAR(cat_body().velocity().length(), 0, 1e-3);
}

TEST(Pusher, PushesOnlyTheFirstFoodItemByItsExactName) {
  struct Case {
    const char* name;
    bool pushed;
  } cases[] = {{"jedlo", true}, {"jedlo2", false}, {"jedlo3", false}, {"ciara", false}};
  for (const Case& c : cases) {
    HeadlessGame g(at_level(1));
    until_cat(g);
    Node& p = gadget("gadgets/posuvko", {-7, 3.5f});
    Node* item = block(c.name, {-7, 3.5f}, {0.4f, 0.4f});
    auto& body = item->add_component<platform::RigidBody2D>();
    // Without gravity the item stays inside the area, and its velocity comes from the pusher
    // alone. An unturned pusher drives along +x, so the expected speed is exactly 3 or 0.
    body.set_gravity_scale(0);
    g.frames(3);
    EXPECT_EQ(p.get_component<posuvko_skript>()->pocet_dotykov, c.pushed ? 1 : 0) << c.name;
    EXPECT_NEAR(body.velocity().x, c.pushed ? 3 : 0, 1e-3) << c.name;
  }
}

TEST(Pusher, OnlyTheLatestEntrantIsTracked) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  Node& p = gadget("gadgets/posuvko", {-7, 3.5f});
  auto* s = p.get_component<posuvko_skript>();
  Node* a = block("jedlo", {-7, 3.5f}, {0.4f, 0.4f});
  Node* b = block("jedlo", {-7.5f, 3.5f}, {0.4f, 0.4f});
  // The handlers are called by hand with no frame in between, so physics cannot add contacts of
  // its own to the count.
  s->on_trigger_enter(collider_of(*a));
  s->on_trigger_enter(collider_of(*b));
  s->on_trigger_exit(collider_of(*a));
  // Two entries less one exit leave 1, while the tracked collider is already null. The count and
  // the pointer can disagree, so neither may be derived from the other.
  EXPECT_EQ(s->pocet_dotykov, 1);
  EXPECT_EQ(s->collider.get(), nullptr) << "pushing stops although one is still inside";
}

}  // namespace
