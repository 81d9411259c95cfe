// The sweeper, the bound and the collision filter.
#include "gadget_fixture.h"
#include "gadgets/hranice_skript.h"
#include "gadgets/ignoruj_koliziu.h"
#include "gadgets/odpratavac_skript.h"
#include "platform/physics/queries.h"

using namespace mnau;
using namespace mnau::test;
using game::hranice_skript;
using game::ignoruj_koliziu;
using game::odpratavac_skript;
using platform::Node;
using platform::Vec2;

namespace {

// Puts a sweeper, a bound or a collision filter into level 1 of a headless game, lets frames run
// and checks the effect on a body or node. The table-driven tests start a new game for each case,
// so nothing carries over between cases. Order matters in the set-up: the sweeper must have found
// the cat before its clock is forced, and the corner must be in place before the bound works out
// its limit.
TEST(Sweeper, OnceItsTimeHasComeANearlyStillBlobIsPushedAwayFromTheCat) {
  struct Case {
    const char* what;
    float cas;        // seconds already passed
    float dx;         // blob x minus the cat's x
    Vec2 velocity;    // the blob's own
    // Also used as a factor in the check: with -1, a velocity of -0.5 becomes 0.5 and passes the
    // same test as a kick to the right.
    int push;         // expected sign of the sideways kick, 0 for none
  } cases[] = {
      {"at the cat's x: towards +x", 10.5f, 0, {0, 0}, +1},
      {"right of the cat", 10.5f, 2, {0, 0}, +1},
      {"left of the cat", 10.5f, -2, {0, 0}, -1},
      {"moving at 3 or more", 10.5f, 2, {0, 3.2f}, 0},
      {"before its time", 9.9f, 2, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    HeadlessGame g(at_level(1));
    until_cat(g);
    Node& holder = gadget("gadgets/odpratavac", {cat().position().x + c.dx, 3});
    Node& blob = *holder.find("odpratavac");
    g.frames(1);
    auto* s = blob.get_component<odpratavac_skript>();
    ASSERT_EQ(s->macka1.get(), &cat()) << "the cat under its grandparent";
    // The held cat stays put; the blob is put at the exact offset from it.
    put_cat({blob.position().x - c.dx, cat().position().y});
    auto& body = *blob.get_component<platform::SoftBody>();
    // The 3.2 case moves straight up, so its sideways velocity stays near zero unless the sweeper
    // kicks.
    body.set_linear_velocity(c.velocity);
    // Sets the clock directly instead of waiting out the seconds; a single frame then decides
    // whether the kick comes.
    s->cas = c.cas;
    g.frames(1);
    const float vx = body.velocity().x;
    if (c.push == 0)
      EXPECT_NEAR(vx, 0, 0.02f) << c.what;
    else
      EXPECT_GT(vx * static_cast<float>(c.push), 0.1f) << c.what;
  }
}

TEST(Sweeper, CountsItsOwnTimeAndFindsTheCatPlacedAfterIt) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  // As when the level starts: the cat is not there yet (it is placed 0.2 s later).
  cat().set_name("macka_neskor");
  Node& holder = gadget("gadgets/odpratavac", {3, 3});
  auto* s = holder.find("odpratavac")->get_component<odpratavac_skript>();
  g.frames(1);
  EXPECT_EQ(s->macka1.get(), nullptr);
  cat().set_name("macka1");
  // One frame after the name returns, the cat is found, so the search has to be repeated while it
  // fails, not made once at the start.
  g.frames(1);
  EXPECT_EQ(s->macka1.get(), &cat());
  const float before = s->cas;
  g.seconds(1);
  EXPECT_NEAR(s->cas - before, 1, 0.02f);
}

TEST(Bound, RemovesItsObjectFiveUnitsBelowTheCornerAndTheOffsetMore) {
  struct Case {
    // A positive offset lowers the limit and a negative one raises it: with the corner at 0, an
    // offset of 1 removes below -6 and -1 removes below -4.
    float offset, y;
    bool removed;
  } cases[] = {{0, -4.9f, false}, {0, -5.1f, true}, {1, -5.1f, false}, {1, -6.1f, true}, {-1, -4.1f, true}};
  for (const Case& c : cases) {
    HeadlessGame g(at_level(1));
    until_cat(g);
    Node& roh = *level_node().find("roh02");
    roh.set_position(platform::Vec3(roh.position().x, 0, 0));
    Node* n = level_node().scene()->create_node("klbko", &level_node());
    // Starts above the highest limit in the table, -4, so the object survives the first frame.
    n->set_position(platform::Vec3(0, -3, 0));
    auto& h = n->add_component<hranice_skript>();
    h.bottom_offset = c.offset;
    g.frames(1);
    // The stored limit leaves the offset out, so it is -5 in every case.
    EXPECT_FLOAT_EQ(h.bottom, -5);
    // The Ref turns null when the node is destroyed, whereas the raw pointer n must not be used
    // after that.
    platform::Ref<Node> ref = n;
    n->set_position(platform::Vec3(0, c.y, 0));
    g.frames(2);
    EXPECT_EQ(ref.get() == nullptr, c.removed) << c.offset << " " << c.y;
  }
}

TEST(CollisionFilter, ListedObjectsPassThroughAndAnEmptyListChangesNothing) {
  struct Case {
    bool listed;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    HeadlessGame g(at_level(1));
    until_cat(g);
    Node& grate = gadget("gadgets/mriezka", {-7, 2});
    grate.set_local_scale({3, 0.3f, 1});
    Node* item = block("jedlo_test", {-7, 3}, {0.4f, 0.4f});
    item->add_component<platform::RigidBody2D>();
    // The list is filled before any frame runs with the new grate, so the filter is in place
    // before the item falls onto it.
    if (c.listed) grate.get_component<ignoruj_koliziu>()->objekty.emplace_back(item);
    g.seconds(1);
    EXPECT_EQ(platform::physics2d::is_collision_ignored(collider_of(grate), collider_of(*item)), c.listed);
    if (c.listed)
      EXPECT_LT(item->position().y, 1.5f) << "fell through the grate";
    else
      EXPECT_GT(item->position().y, 2.1f) << "rests on the grate";
  }
}

}  // namespace
