// The cat's checks every physics step: righting, the screen edges, the line contacts
// and the adhesion they switch.
#include "app/composition.h"
#include "cat_fixture.h"
#include "completion/well_done_skript.h"

using namespace mnau;
using namespace mnau::test;
using game::_game;
using game::macka_controller;
using game::well_done_skript;
using platform::Node;
using platform::Vec2;

// The nine rows fit one rule: the read angle is brought into the range from -180 to 180 by whole
// turns, and the torque is minus a tenth of that tilt, held between -4 and 4. So 190 becomes -170,
// which would ask for 17 and gets 4.
TEST(Righting, TiltFoldsAroundUprightAndTheTorqueIsLimited) {
  struct Case {
    float read, tilt, torque;
  };
  // The last three rows need more than a plain step over 180: -350 comes up one turn to 10, 710
  // goes down two turns to -10, and -545 comes up two turns to 175.
  const Case cases[] = {{350, -10, 1},  {120, 120, -4}, {-120, -120, 4}, {10, 10, -1},   {0, 0, 0},
                        {190, -170, 4}, {-350, 10, -1}, {710, -10, 1},   {-545, 175, -4}};
  for (Case c : cases) {
    EXPECT_NEAR(macka_controller::zloz_uhol(c.read), c.tilt, 1e-3) << c.read;
    EXPECT_NEAR(macka_controller::vyrovnavaci_moment(macka_controller::zloz_uhol(c.read)), c.torque, 1e-4)
        << c.read;
  }
  // A tilt inside the limit and not a multiple of ten: 25 degrees to the negative side gives 2.5,
  // so the torque is neither rounded nor capped here.
  EXPECT_NEAR(macka_controller::vyrovnavaci_moment(-25), 2.5f, 1e-5);
}

TEST(Righting, TheMenuCatGetsOnePushWhenLongSlowAndTiltedThenTurnsUpright) {
  HeadlessGame g(at_level(0));
  until_cat(g);
  g.seconds(3);  // landed on its shelf and slow for more than 2 s
  auto& mc = controller();
  ASSERT_GT(mc.trvanie_malej_rychlosti, 2);
  EXPECT_FALSE(sticky().enabled()) << "righting keeps the menu cat from sticking";

  // 29 degrees is not enough for a push.
  cat().set_rotation(29);
  g.frames(2);
  EXPECT_FALSE(mc.vyrovnavanie_zapnute);
  // The slow time is kept when the tilt is too small, so the next larger tilt can be answered at
  // once.
  EXPECT_GT(mc.trvanie_malej_rychlosti, 2);

  cat().set_rotation(31);
  // Read just before a single frame, so the difference below holds that one push and little else.
  // 3000 N on 1.4 kg is about 2140 m/s², or some 36 m/s for a step of 1/60 s; the bound of 5
  // leaves room for the ring pulling back.
  Vec2 v_before = kruh_body().velocity();
  g.frames(1);
  EXPECT_TRUE(mc.vyrovnavanie_zapnute);
  EXPECT_FLOAT_EQ(mc.trvanie_malej_rychlosti, -3) << "the wait starts again at -3";
  // 3000 N for one step on the 1.4 kg centre.
  EXPECT_GT(kruh_body().velocity().y - v_before.y, 5);
  EXPECT_FLOAT_EQ(cat_rb().angular_drag(), 50);
  // Only one push: the next would need five more slow seconds.
  int pushes = 0;
  float last_vy = kruh_body().velocity().y;
  // From -3 to beyond 2 takes five slow seconds. At 60 steps a second these 240 frames are four
  // seconds, so a second push inside the loop would be a fault in the wait.
  for (int i = 0; i < 240; ++i) {
    g.frames(1);
    float vy = kruh_body().velocity().y;
    // The comparison adds 1 for a frame whose upward speed jumps by more than 5, the same bound
    // that recognised the push above.
    pushes += vy - last_vy > 5;
    last_vy = vy;
  }
  EXPECT_EQ(pushes, 0);
  EXPECT_LT(std::fabs(mc.naklon()), 3) << "the torque turned it upright";
  EXPECT_FLOAT_EQ(kruh_body().linear_drag(), 10);
}

TEST(Righting, FromLyingOnItsSideTheMenuCatGetsUp) {
  HeadlessGame g(at_level(0));
  until_cat(g);
  g.seconds(2.5);
  cat().set_rotation(100);
  // At 100 degrees the torque is at its limit of 4, as a tenth of the tilt would be 10. Eight
  // seconds also leave room for another wait of five slow seconds, should one push not be enough.
  g.seconds(8);
  EXPECT_LT(std::fabs(controller().naklon()), 5);
  EXPECT_LT(fastest_point(cat_body()), 0.05f) << "and sits still";
}

TEST(Righting, InALevelOnlyAfterTheLastFoodAndTheStarsDecideWhen) {
  struct Case {
    bool first_star, confetti;
    bool rights;  // vyrovnavaj runs (adhesion off, slow time counted)
    bool torque;  // and the righting torque is on
  };
  // With the first star won, righting waits for the confetti. Without it, righting starts straight
  // after the last food: sticking goes off and slow time is counted, but the torque stays off.
  const Case cases[] = {{true, false, false, false}, {true, true, true, true}, {false, false, true, false}};
  for (Case c : cases) {
    SCOPED_TRACE(testing::Message() << c.first_star << c.confetti);
    HeadlessGame g(at_level(1));
    until_cat(g);
    auto& mc = controller();
    g.seconds(0.5);
    EXPECT_TRUE(sticky().enabled());
    EXPECT_FLOAT_EQ(mc.trvanie_malej_rychlosti, 0) << "no righting before the food is eaten";
    // Level 1 has a single counted food item, so a count of 1 already means that the last one is
    // eaten. Writing it directly skips the eating itself.
    mc.pocet_jedlo_zozrate = 1;
    well_done_skript::hviezda1_ziskana = c.first_star;
    well_done_skript::konfety_vystrelene = c.confetti;
    g.seconds(0.5);
    EXPECT_EQ(!sticky().enabled(), c.rights);
    // Half a second has passed since the food count changed, so a running count must be above 0.4,
    // while one that never started is still 0.
    EXPECT_EQ(mc.trvanie_malej_rychlosti > 0.4f, c.rights);
    EXPECT_EQ(mc.vyrovnavanie_zapnute, c.torque);
    // The star and confetti flags are static and outlive the game object, so they are cleared
    // before the next case.
    game::reset_game_state();
  }
}

TEST(OffScreen, TheCatIsLostBeyondTwoAndAHalfUnitsOnce) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  View v = view();
  auto& audio = platform::AudioSystem::of(g.engine());
  // Emptied here so that the count at the end covers only the sounds of this loss.
  audio.clear_call_log();
  // The distance is measured from the right edge of the view to the cat's position: 2.4 units is
  // still allowed, 2.6 is not.
  cat().set_position(platform::Vec3(v.center.x + v.half.x + 2.4f, v.center.y, 0));
  g.frames(3);
  EXPECT_TRUE(cat().active_self());
  EXPECT_FALSE(_game::failed_vybehlo);

  cat().set_position(platform::Vec3(v.center.x + v.half.x + 2.6f, v.center.y, 0));
  g.frames(1);
  EXPECT_TRUE(_game::failed_vybehlo);
  EXPECT_FALSE(cat().active_self()) << "its checks stop";
  // The cat and kruh have separate bodies, so both have to be frozen.
  EXPECT_EQ(kruh_body().constraints(), platform::kFreezeAll);
  EXPECT_EQ(cat_rb().constraints(), platform::kFreezeAll);
  cat().set_active(true);  // a second check still loses only once
  g.frames(2);
  EXPECT_EQ(count_calls(g, "play gramec/failed"), 1);
}

TEST(OffScreen, AFoodItemIsLostBeyondOneAndAHalfUnitsUnlessEaten) {
  {
    HeadlessGame g(at_level(1));
    until_cat(g);
    View v = view();
    Node& food = *level_node().find("jedlo");
    // The same pair of probes around the limit, this time below the bottom edge: 1.4 keeps the
    // level going and 1.6 loses it.
    food.set_position(platform::Vec3(v.center.x, v.center.y - v.half.y - 1.4f, 0));
    rb(&food)->set_simulated(false);  // keep it where it is put
    g.frames(2);
    EXPECT_FALSE(_game::failed_vybehlo);
    food.set_position(platform::Vec3(v.center.x, v.center.y - v.half.y - 1.6f, 0));
    g.frames(1);
    EXPECT_TRUE(_game::failed_vybehlo) << "even with the cat inside";
    // Losing a food item freezes that item but leaves the cat active, unlike losing the cat
    // itself.
    EXPECT_TRUE(cat().active_self());
    EXPECT_EQ(rb(&food)->constraints(), platform::kFreezeAll);
  }
  // The loss flag is static, so without this the second part would start with the level already
  // lost.
  game::reset_game_state();
  {
    HeadlessGame g(at_level(1));
    until_cat(g);
    Node& food = *level_node().find("jedlo");
    controller().jedla.clear();  // as after eating it
    View v = view();
    // Twice the limit: an item still listed in jedla would lose the level here.
    food.set_position(platform::Vec3(v.center.x, v.center.y - v.half.y - 3, 0));
    g.frames(2);
    EXPECT_FALSE(_game::failed_vybehlo);
  }
}

TEST(LineContacts, AdhesionIsOffWhileAnyDrawnLineOverlapsTheCat) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  // Level 1 holds the cat in place until its release, so blocks put around this position go on
  // overlapping it.
  Vec2 at = cat().position().xy();
  Node* a = block("ciara", at + Vec2{-0.3f, 0}, {0.2f, 1});
  Node* b = block("ciara(Clone)", at + Vec2{0.3f, 0}, {0.2f, 1});
  Node* wall = block("stena", at + Vec2{0, 0.3f}, {1, 0.2f});
  g.frames(2);
  auto& mc = controller();
  // Two, not three: both line names count, with and without "(Clone)", and the overlapping wall
  // does not.
  EXPECT_EQ(mc.pocet_dotykov_ciara, 2);
  EXPECT_FALSE(sticky().enabled());
  a->set_active(false);
  g.frames(1);
  // Deactivating a line must lower the count although the line never moved away. Adhesion returns
  // only when the count reaches 0, not when the first line goes.
  EXPECT_EQ(mc.pocet_dotykov_ciara, 1);
  EXPECT_FALSE(sticky().enabled());
  b->set_active(false);
  g.frames(1);
  EXPECT_EQ(mc.pocet_dotykov_ciara, 0);
  EXPECT_TRUE(sticky().enabled());
  wall->set_active(false);  // other objects never count
  g.frames(1);
  EXPECT_EQ(mc.pocet_dotykov_ciara, 0);
}

namespace {

// Builds by hand a contact between one ring point of the cat and a box. The position is simply
// that of the ring point, so the other object need not really touch the cat.
platform::SoftBodyContact contact_with(Node& other, int point) {
  platform::SoftBodyContact c;
  c.object_a = &cat();
  c.body_a = &cat_body();
  c.point_a = point;
  c.object_b = &other;
  c.collider_b = other.get_component<platform::BoxCollider2D>();
  c.point = cat_body().point_mass_at(point).position;
  return c;
}

}  // namespace

TEST(Adhesion, OneJointPerTouchingPointWhileItLives) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  Node* wall = block("stena", cat().position().xy() + Vec2{2, 0}, {0.5f, 3});
  auto& st = sticky();
  platform::SoftBodyCollision col;
  col.body = &cat_body();
  col.contacts = {contact_with(*wall, 0)};
  st.on_collision(col);
  st.on_collision(col);  // reported again a step later
  // The size is asserted because joints[0] is read next.
  ASSERT_EQ(st.joints.size(), 1u);
  EXPECT_TRUE(st.joints[0]->a().anchored_at(0));
  EXPECT_TRUE(st.joints[0]->breakable());
  EXPECT_FLOAT_EQ(st.joints[0]->break_velocity(), st.breakVelocity);
  EXPECT_EQ(cat_body().joints().size(), 1u);

  // One report mixes a new point with one already held; only point 1 may add a joint.
  col.contacts = {contact_with(*wall, 1), contact_with(*wall, 0)};
  st.on_collision(col);
  EXPECT_EQ(st.joints.size(), 2u) << "another point of the ring gets its own";

  // A broken joint no longer holds the contact.
  st.joints[0]->destroy();
  col.contacts = {contact_with(*wall, 0)};
  st.on_collision(col);
  // The size is 2 again because the destroyed entry was dropped and a new one appended, which is
  // why the new joint is looked for at the back.
  EXPECT_EQ(st.joints.size(), 2u);
  EXPECT_TRUE(st.joints.back()->a().anchored_at(0));

  // Switched off, or sticking at neither points nor edges: nothing new.
  col.contacts = {contact_with(*wall, 5)};
  st.set_enabled(false);
  st.on_collision(col);
  // Switched on again so that the next refusal can come only from stickAtPoints.
  st.set_enabled(true);
  st.stickAtPoints = false;
  st.on_collision(col);
  EXPECT_EQ(st.joints.size(), 2u);
  // A contact of another body is not ours either.
  st.stickAtPoints = true;
  // Point 5 is still unused and both switches are on again, so only the body can be the reason for
  // refusing it.
  col.body = nullptr;
  st.on_collision(col);
  EXPECT_EQ(st.joints.size(), 2u);
}

TEST(Adhesion, EdgeContactsOfAnotherSoftBodyAnchorOnItsEdge) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  // A second ring beside the cat.
  Node& level = level_node();
  Node* klbko = level.scene()->create_node("klbko", &level);
  // Kept inactive until its position and kinematic state are set, so the soft body starts with
  // both in place.
  klbko->set_active(false);
  klbko->set_position(platform::Vec3(cat().position().xy() + Vec2{1.5f, 0}, 0));
  auto& other = klbko->add_component<platform::SoftBody>();
  other.set_kinematic(true);
  klbko->set_active(true);
  g.frames(1);
  auto& st = sticky();
  platform::SoftBodyContact c;
  c.object_a = &cat();
  c.body_a = &cat_body();
  c.point_a = 3;
  c.object_b = klbko;
  c.body_b = &other;
  c.edge_b0 = 7;
  c.edge_b1 = 8;
  c.point = other.point_mass_at(7).position;
  platform::SoftBodyCollision col{&cat_body(), {c}};
  st.on_collision(col);
  st.on_collision(col);
  ASSERT_EQ(st.joints.size(), 1u);
  // The contact gave the edge as 7, 8 and the check asks for 8, 7: the order of the ends does not
  // matter.
  EXPECT_TRUE(st.joints[0]->b().anchored_at_edge(8, 7));
  // The same point on the next edge is another contact.
  c.edge_b0 = 8;
  c.edge_b1 = 9;
  // The list holds a copy of the contact, so it has to be filled again after the change to c.
  col.contacts = {c};
  st.on_collision(col);
  EXPECT_EQ(st.joints.size(), 2u);
}
