// Eating, meowing, deadly objects and the wobble sound, on the real game scene.
#include <cmath>

#include "app/composition.h"
#include "cat/wobble_zvuk.h"
#include "cat_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/resources/resources.h"

using namespace mnau;
using namespace mnau::test;
using game::_game;
using platform::Node;
using platform::Vec2;

namespace {

// Looks the node up afresh on each call, through the cat that is current at that moment, so it
// stays right when a test builds a second scene. The result is dereferenced unchecked, so the cat
// must already be placed: call until_cat first.
Node& huba() { return *cat().find("macka_huba"); }

// Puts a food item beside the mouth, held where it is put.
void beside_mouth(Node& food, float dx) {
  rb(&food)->set_simulated(false);
  // The offset is in world units from the mouth's world position, and the sign picks the side: 1.4
  // puts the item to the right, -0.9 to the left.
  food.set_position(platform::Vec3(huba().position().xy() + Vec2{dx, 0}, 0));
}

// Frames until the controller has eaten `count` items; the time it took.
double until_eaten(HeadlessGame& g, int count) {
  // The loop stops on the very frame the count is reached, so game time read right after the call
  // is the moment of the catch. The 30 frames are an upper limit, and the equality check also
  // fails if more items than asked for were eaten.
  double t0 = g.time();
  for (int i = 0; i < 30 && controller().pocet_jedlo_zozrate < count; ++i) g.frames(1);
  EXPECT_EQ(controller().pocet_jedlo_zozrate, count);
  return g.time() - t0;
}

// Runs until `seconds` after the moment `t0` (game time).
void run_until(HeadlessGame& g, double t0, double seconds) {
  while (g.time() < t0 + seconds - 1e-6) g.frames(1);
}

}  // namespace

// Times are measured from the catch, and a change is pinned by looking shortly before and shortly
// after it: 0.76 and 0.84 s enclose the win at about 0.8 s, 1.26 and 1.34 s the tongue's
// appearance, 2.06 and 2.14 s the return to the resting mouth.
TEST(Eating, TheMouthTimelineAndTheWinAboutEightTenthsLater) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  auto& audio = platform::AudioSystem::of(g.engine());
  audio.clear_call_log();
  Node& food = *level_node().find("jedlo");
  Node& zranie = *huba().find("huba_zranie");
  Node& ruzove = *zranie.find("ruzove");
  Node& oliznutie = *huba().find("huba_oliznutie");
  Node& jazyk = *oliznutie.find("jazyk");
  beside_mouth(food, 1.4f);
  until_eaten(g, 1);
  const double t0 = g.time();  // the step the item came within reach
  // The list and the counter change at the catch itself, while the win waits for the animation.
  EXPECT_TRUE(controller().jedla.empty());
  EXPECT_FALSE(sprite_shown(huba()));
  EXPECT_TRUE(zranie.active_self());

  run_until(g, t0, 0.1);
  // Loose bounds, because the mouth is still opening at 0.1 s; by 0.24 s its height has reached
  // exactly 0.5.
  EXPECT_GT(ruzove.local_scale().x, 0.2f);
  EXPECT_LT(ruzove.local_scale().x, 0.45f);
  EXPECT_EQ(count_calls(g, "play gramec/yum"), 0);
  run_until(g, t0, 0.24);
  EXPECT_FLOAT_EQ(ruzove.local_scale().y, 0.5f);
  EXPECT_EQ(count_calls(g, "play gramec/yum"), 1);
  // The item now hangs under the eating mouth, so the local position and scale checked below are
  // relative to that node and no longer to the level.
  EXPECT_EQ(food.parent(), &zranie);
  EXPECT_TRUE(food.active_self());
  run_until(g, t0, 0.55);
  EXPECT_FALSE(food.active_self()) << "swallowed at 0.5 s";
  EXPECT_NEAR(food.local_position().y, -1, 1e-4);
  EXPECT_NEAR(food.local_scale().x, 0.3f, 1e-4);
  run_until(g, t0, 0.76);
  EXPECT_FALSE(_game::well_done_vybehlo);
  EXPECT_TRUE(zranie.active_self());
  run_until(g, t0, 0.84);
  EXPECT_TRUE(_game::well_done_vybehlo) << "the win comes with the closed mouth";
  EXPECT_FALSE(zranie.active_self());
  EXPECT_TRUE(oliznutie.active_self());
  EXPECT_FALSE(jazyk.active_self());
  EXPECT_NEAR(ruzove.local_scale().x, 0.15f, 1e-4);
  EXPECT_NEAR(ruzove.local_scale().y, 0.1f, 1e-4);
  run_until(g, t0, 1.26);
  EXPECT_FALSE(jazyk.active_self());
  run_until(g, t0, 1.34);
  EXPECT_TRUE(jazyk.active_self());
  float home_x = 0.08f;  // the tongue's place in the template
  run_until(g, t0, 1.7);
  // 1.7 s is halfway between the tongue's appearance near 1.3 s and its disappearance near 2.1 s,
  // hence the farthest point of its sweep. The tolerances allow for it being in motion.
  EXPECT_NEAR(jazyk.local_position().x, -0.24f, 0.03f) << "out at the far side";
  EXPECT_NEAR(jazyk.local_rotation(), 158.4f, 8);
  run_until(g, t0, 2.06);
  EXPECT_TRUE(jazyk.active_self());
  run_until(g, t0, 2.14);
  EXPECT_FALSE(jazyk.active_self());
  EXPECT_FALSE(oliznutie.active_self());
  EXPECT_TRUE(sprite_shown(huba()));
  EXPECT_NEAR(jazyk.local_position().x, home_x, 1e-4);
  EXPECT_NEAR(jazyk.local_rotation(), 0, 1e-3);
}

TEST(Eating, OneItemPerStepInListOrderAndAnItemOutOfViewBlocksTheRest) {
  {
    HeadlessGame g(at_level(250));
    until_cat(g);
    Node& jedlo = *level_node().find("jedlo");
    Node& jedlo2 = *level_node().find("jedlo2");
    beside_mouth(jedlo, 1.3f);
    // If the controller picked by distance, this item at 0.9 would go before the one at 1.3; the
    // check after one frame shows that list order decides.
    beside_mouth(jedlo2, -0.9f);  // nearer, but second in the list
    g.frames(1);
    ASSERT_EQ(controller().pocet_jedlo_zozrate, 1);
    ASSERT_EQ(controller().jedla.size(), 1u);
    EXPECT_EQ(controller().jedla[0].get(), &jedlo2);
    g.frames(1);
    EXPECT_EQ(controller().pocet_jedlo_zozrate, 2);
    EXPECT_TRUE(controller().jedla.empty());
    // Long enough for the roughly 0.8 s from a catch to the win.
    g.seconds(0.9);
    EXPECT_TRUE(_game::well_done_vybehlo);
  }
  // The first block ends with the static win flag set, which outlives its HeadlessGame, so the
  // state is reset before the second scene is built.
  game::reset_game_state();
  {
    HeadlessGame g(at_level(250));
    until_cat(g);
    Node& jedlo = *level_node().find("jedlo");
    View v = view();
    rb(&jedlo)->set_simulated(false);
    jedlo.set_position(platform::Vec3(v.center.x + v.half.x + 1, v.center.y, 0));  // out of view, not lost
    beside_mouth(*level_node().find("jedlo2"), 1.0f);
    g.seconds(0.5);
    // The second item lies within reach the whole time, yet stays uneaten because the first in the
    // list is out of view.
    EXPECT_EQ(controller().pocet_jedlo_zozrate, 0);
    EXPECT_FALSE(_game::failed_vybehlo);
  }
}

TEST(Eating, ALossDuringTheAnimationRefusesTheWin) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  beside_mouth(*level_node().find("jedlo"), 1.0f);
  until_eaten(g, 1);
  const double t0 = g.time();
  run_until(g, t0, 0.3);
  // The loss comes at 0.3 s, after the catch but before the win due near 0.8 s; the look at 1.0 s
  // is past that point.
  _game::on_main_camera()->failed_prid();
  run_until(g, t0, 1.0);
  EXPECT_FALSE(_game::well_done_vybehlo);
  EXPECT_TRUE(huba().find("huba_oliznutie")->active_self()) << "the animation still runs to its end";
  // Nothing more is eaten once the level is lost.
  controller().pocet_jedlo_zozrate = 0;
  // The item is listed, active and within reach, and the counter is back at zero, so a catch would
  // show at once. What holds it back is the loss.
  controller().jedla.emplace_back(level_node().find("jedlo3"));
  level_node().find("jedlo3")->set_active(true);
  beside_mouth(*level_node().find("jedlo3"), 1.0f);
  g.frames(3);
  EXPECT_EQ(controller().pocet_jedlo_zozrate, 0);
}

TEST(Meow, FirstAfterTenStillSecondsThenEveryTwenty) {
  HeadlessGame g(at_level(1));  // the cat is held still
  until_cat(g);
  auto* meow = g.get("Canvas_singleton/gramec/meow1").get_component<platform::AudioSource>();
  Node& mnau = *huba().find("huba_mnau");
  Node& ruzove = *mnau.find("ruzove");
  // until_cat runs one more frame after the cat appears, and the wait already counts it, so the
  // origin is moved back by one step of 1/60 s.
  const double t0 = g.time() - 1.0 / 60;  // the first step counted
  run_until(g, t0, 9.95);
  EXPECT_EQ(count_calls(g, "play gramec/meow1"), 0);
  run_until(g, t0, 10.05);
  EXPECT_EQ(count_calls(g, "play gramec/meow1"), 1);
  EXPECT_TRUE(mnau.active_self());
  EXPECT_LT(ruzove.local_scale().y, 0.1f) << "the mouth opens from shut";
  EXPECT_GE(meow->pitch(), 0.9f);
  EXPECT_LE(meow->pitch(), 1.4f);
  run_until(g, t0, 10.4);
  EXPECT_NEAR(ruzove.local_scale().y, 0.35f, 0.03f);
  run_until(g, t0, 10.8);
  EXPECT_FALSE(mnau.active_self());
  EXPECT_FLOAT_EQ(ruzove.local_scale().y, 0);
  run_until(g, t0, 29.95);
  EXPECT_EQ(count_calls(g, "play gramec/meow1"), 1);
  // The second meow is due at 10 + 20 = 30 s, which the looks at 29.95 and 30.05 s enclose.
  run_until(g, t0, 30.05);
  EXPECT_EQ(count_calls(g, "play gramec/meow1"), 2);
}

TEST(Meow, NeverForSkinSixNorTiltedOrMovingInALevelButAlwaysInTheMenu) {
  struct Case {
    int level;
    const char* what;
    bool meows;
  };
  // The tilted and menu cases use the same 25 degree tilt, so the differing result comes from the
  // level number, 0 being the menu.
  for (Case c :
       {Case{1, "skin 6", false}, Case{1, "tilted", false}, Case{1, "fell", false}, Case{0, "menu", true}}) {
    SCOPED_TRACE(c.what);
    game::reset_game_state();
    HeadlessGame g(at_level(c.level));
    until_cat(g);
    std::string what = c.what;
    if (what == "skin 6") game::_menu::kupene_macky = "16";
    if (what == "tilted") cat().set_rotation(25);
    if (what == "menu") cat().set_rotation(25);
    if (what == "fell") {
      g.seconds(5);
      controller().odisti_macku();  // falls fast: the wait starts again at -10
    }
    // The fallen cat has 5 + 6 = 11 s in total, enough for a meow if the fall did not restart the
    // wait. The other cases just pass the 10 s mark.
    g.seconds(what == "fell" ? 6 : 10.5);
    EXPECT_EQ(count_calls(g, "play gramec/meow1") > 0, c.meows);
  }
}

TEST(Hazards, ADeadlyObjectLosesOnceAndCrossesTheEyes) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  Vec2 at = cat().position().xy();
  block("laser_vypnuty", at, {0.3f, 0.3f});  // a laser part that does not kill
  g.frames(2);
  EXPECT_FALSE(_game::failed_vybehlo);
  // The block reaches from 0.25 to 0.55 to the right of the cat's centre, inside the ring's radius
  // of 0.65, so it overlaps the cat without anything having to move.
  block("smrt_bodce", at + Vec2{0.4f, 0}, {0.3f, 0.3f});
  g.frames(2);
  EXPECT_TRUE(_game::failed_vybehlo);
  for (const char* eye : {"macka_oko1", "macka_oko2"}) {
    EXPECT_FALSE(sprite_shown(*cat().find(eye))) << eye;
    EXPECT_TRUE(cat().find(std::string(eye) + "/krizik")->active_self()) << eye;
  }
  // A second deadly contact, on the other side, must not play the losing sound again.
  block("smrt_bodce2", at + Vec2{-0.4f, 0}, {0.3f, 0.3f});
  g.frames(2);
  EXPECT_EQ(count_calls(g, "play gramec/failed"), 1);
}

TEST(Hazards, NothingHappensAfterAWin) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  _game::well_done_vybehlo = true;
  block("smrt_bodce", cat().position().xy(), {0.3f, 0.3f});
  g.frames(2);
  EXPECT_FALSE(_game::failed_vybehlo);
  EXPECT_FALSE(cat().find("macka_oko1/krizik")->active_self());
}

TEST(Hazards, ALaserThrowsTheCatBackAndBendsToItForFourTenths) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  controller().odisti_macku();
  g.frames(1);
  Vec2 at = cat().position().xy();
  auto& res = platform::Resources::current();
  Node* laser = platform::instantiate(res.prefab("level/laser_smrt"), &level_node());
  laser->set_position(platform::Vec3(at + Vec2{-3, -0.3f}, 0));
  auto* beam = laser->get_component<platform::PathLine>();
  ASSERT_NE(beam, nullptr);
  // The beam is built and its free end saved before any frame runs, because the hit moves that
  // vertex and the later checks need the undisturbed value.
  beam->full_rebuild();
  const Vec2 far_end = beam->vertex(1);
  int hit_frame = -1;
  Vec2 cat_at_hit{};
  for (int i = 0; i < 5 && hit_frame < 0; ++i) {
    g.frames(1);
    if (_game::failed_vybehlo) {
      hit_frame = i;
      // Taken in the frame of the hit, since the blast moves the cat away afterwards while the
      // beam's end is compared with where it was struck.
      cat_at_hit = cat().position().xy();
    }
  }
  ASSERT_GE(hit_frame, 0) << "the beam crossing the cat kills it";
  const double t0 = g.time();
  const auto& log = platform::AudioSystem::of(g.engine()).call_log();
  auto elektrika = std::find(log.begin(), log.end(), "one_shot gramec/elektrika");
  ASSERT_NE(elektrika, log.end());
  // Searching onward from the first sound's entry proves the order as well as the presence.
  EXPECT_NE(std::find(elektrika, log.end(), "one_shot gramec/meow1"), log.end()) << "then the meow";
  // The vertex is relative to the laser node, so the laser's position is subtracted from the cat's
  // world position before comparing.
  EXPECT_NEAR(beam->vertex(1).x, cat_at_hit.x - laser->position().x, 0.05f);
  EXPECT_NEAR(beam->vertex(1).y, cat_at_hit.y - laser->position().y, 0.05f);
  EXPECT_TRUE(cat().find("macka_oko2/krizik")->active_self());
  g.frames(2);
  EXPECT_GT(kruh_body().velocity().x, 5) << "thrown away from the laser";
  run_until(g, t0, 0.36);
  EXPECT_NE(beam->vertex(1), far_end);
  run_until(g, t0, 0.44);
  // Exact equality is intended: after 0.4 s the end must be back at its saved value, not merely
  // near it.
  EXPECT_EQ(beam->vertex(1), far_end);
  g.seconds(1);
  for (int i = 0; i < cat_body().point_count_built(); ++i) {
    Vec2 p = cat_body().point_mass_at(i).position;
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "the blast leaves the body in one piece";
  }
}

TEST(Wobble, NeedsSpeedAndThreeQuietSecondsSinceTheLastContact) {
  HeadlessGame g(at_level(1));
  until_cat(g);
  auto& w = *cat().get_component<game::wobble_zvuk>();
  // The early start value lets the very first contact through: at a game time of 1 s the gap is
  // already 11 s, well over three.
  EXPECT_FLOAT_EQ(w.cas_posledneho_zvuku, -10);
  auto& touched = *block("stena", {0, -3}, {1, 1})->get_component<platform::BoxCollider2D>();
  // Sums the three sounds, so the checks do not depend on which one is played.
  auto wobbles = [&] {
    return count_calls(g, "play gramec/wobble1") + count_calls(g, "play gramec/wobble2") +
           count_calls(g, "play gramec/wobble3");
  };
  // Calls the handler directly instead of waiting for physics, setting the speed just before so
  // that no step can alter it in between.
  auto contact = [&](float speed) {
    cat_body().set_linear_velocity({speed, 0});
    w.on_trigger_enter(touched);
  };
  contact(7);
  EXPECT_EQ(wobbles(), 1);
  EXPECT_NEAR(w.velocity.x, 7, 1e-4);
  for (const char* s : {"wobble1", "wobble2", "wobble3"}) {
    float p =
        g.get(std::string("Canvas_singleton/gramec/") + s).get_component<platform::AudioSource>()->pitch();
    EXPECT_GE(p, 0.7f) << s;
    EXPECT_LE(p, 1.1f) << s;
  }
  g.seconds(2.9);
  contact(7);
  EXPECT_EQ(wobbles(), 1) << "2.9 s after the last contact";
  // This contact comes 5.8 s after the sound but 2.9 s after the previous silent contact, so it
  // shows that silent contacts restart the wait too.
  g.seconds(2.9);
  contact(7);
  EXPECT_EQ(wobbles(), 1) << "the wait counts from the last contact, not the last sound";
  g.seconds(3.1);
  contact(5);
  EXPECT_EQ(wobbles(), 1) << "too slow";
  g.seconds(3.1);
  contact(7);
  EXPECT_EQ(wobbles(), 2);
  g.seconds(3.1);
  // The wait and the speed are both sufficient here, which leaves the loss flag as the reason for
  // silence.
  _game::failed_vybehlo = true;
  contact(7);
  EXPECT_EQ(wobbles(), 2) << "silent once the level is decided";
}
