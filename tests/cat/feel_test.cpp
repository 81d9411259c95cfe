// How the real cat moves: it squashes when it lands and comes back round without
// jitter, rolls down drawn lines, sticks to the level's own walls and floors - and the
// starter levels can be finished by drawing their own hint strokes.
#include "app/composition.h"
#include "cat_fixture.h"
#include "completion/well_done_skript.h"

using namespace mnau;
using namespace mnau::test;
using game::_game;
using platform::Vec2;

namespace {

// Level 1 with the cat released and moved to a point in the air.
struct FreeCat {
  HeadlessGame g{at_level(1)};
  explicit FreeCat(Vec2 at) {
    until_cat(g);
    controller().odisti_macku();
    put_cat(at);
  }
};

}  // namespace

TEST(Feel, SquashesOnLandingThenSitsRoundAndStill) {
  struct Case {
    float drop;        // from the floor's top to the cat's lowest point
    float max_squash;  // the flattest height / width it must reach
  };
  for (Case c : {Case{3.5f, 0.75f}, Case{1.0f, 0.85f}}) {
    SCOPED_TRACE(c.drop);
    // Level 1's floor has its top at -4.6; the ring's surface is 0.65 from its centre.
    FreeCat f({0, -4.6f + 0.65f + c.drop});
    float flattest = 10;
    for (int i = 0; i < 120; ++i) {
      f.g.frames(1);
      flattest = std::min(flattest, extent(cat_body()).ratio());
    }
    EXPECT_LT(flattest, c.max_squash);
    f.g.seconds(2);
    Extent e = extent(cat_body());
    EXPECT_GT(e.ratio(), 0.85f) << "it comes back nearly round";
    EXPECT_LT(e.ratio(), 0.98f) << "and sags a little";
    EXPECT_NEAR(cat_body().area(), cat_body().rest_area(), 0.08f * cat_body().rest_area());
    EXPECT_LT(std::fabs(controller().naklon()), 3);
    // At rest: no creeping, no trembling.
    Vec2 at = cat().position().xy();
    float fastest = 0;
    for (int i = 0; i < 60; ++i) {
      f.g.frames(1);
      fastest = std::max(fastest, fastest_point(cat_body()));
    }
    EXPECT_LT(fastest, 0.01f);
    EXPECT_LT((cat().position().xy() - at).length(), 0.005f);
    EXPECT_FALSE(cat_body().joints().empty()) << "the floor holds it";
  }
}

TEST(Feel, RollsDownADrawnLineButSticksToTheSameSlopeOfTheLevel) {
  struct Case {
    const char* name;
    bool rolls;
  };
  for (Case c : {Case{"ciara", true}, Case{"stena", false}}) {
    SCOPED_TRACE(c.name);
    FreeCat f({0, 0});
    // 20 degrees down to the right under the cat.
    float slope = -20 * platform::kDeg2Rad;
    block(c.name, {3, -2}, {10, 0.25f}, -20);
    put_cat({0, -2 + std::tan(slope) * -3 + 1.0f});
    f.g.seconds(0.8);  // landed
    Vec2 landed = cat().position().xy();
    float turned = cat().rotation();
    f.g.seconds(2);
    float moved = cat().position().x - landed.x;
    if (c.rolls) {
      EXPECT_GT(moved, 2.5f);
      EXPECT_LT(cat().rotation() - turned, -180) << "it rolls, clockwise, down to the right";
      EXPECT_TRUE(cat_body().joints().empty());
      EXPECT_GT(controller().pocet_dotykov_ciara, 0);
    } else {
      EXPECT_LT(std::fabs(moved), 0.2f);
      EXPECT_FALSE(cat_body().joints().empty());
    }
  }
}

TEST(Feel, RestsOnAFlatDrawnLineWithoutJitter) {
  FreeCat f({0, 0});
  block("ciara", {0, -1.5f}, {6, 0.28f});
  f.g.seconds(3);
  EXPECT_TRUE(cat_body().joints().empty());
  Vec2 at = cat().position().xy();
  float fastest = 0;
  for (int i = 0; i < 60; ++i) {
    f.g.frames(1);
    fastest = std::max(fastest, fastest_point(cat_body()));
  }
  EXPECT_LT(fastest, 0.03f);
  EXPECT_LT((cat().position().xy() - at).length(), 0.02f);
}

TEST(Feel, SticksToAWallItIsThrownAgainst) {
  for (float speed : {3.0f, 6.0f}) {
    SCOPED_TRACE(speed);
    FreeCat f({0, 0});
    block("stena", {2, 0}, {0.5f, 6});
    cat_body().set_linear_velocity({speed, 1});
    kruh_body().set_velocity({speed, 1});
    f.g.seconds(0.6);
    Vec2 hit = cat().position().xy();
    EXPECT_GT(hit.x, 1.0f) << "it reached the wall";
    f.g.seconds(3);
    EXPECT_NEAR(cat().position().x, hit.x, 0.2f);
    EXPECT_GT(cat().position().y, hit.y - 0.6f) << "it hangs on instead of sliding down";
    EXPECT_LT(cat_body().velocity().length(), 0.02f);
  }
}

TEST(StarterLevels, NoneIsWonWithoutDrawing) {
  for (int layout : {1, 2, 3, 4, 5, 7, 50}) {
    SCOPED_TRACE(layout);
    game::reset_game_state();
    HeadlessGame g(at_level(layout));
    until_cat(g);
    controller().odisti_macku();  // as if a stroke were released somewhere useless
    g.seconds(6);
    EXPECT_FALSE(_game::well_done_vybehlo);
  }
}

TEST(StarterLevels, EachIsWonByDrawingItsHintInEveryBlock) {
  for (int layout : {1, 2, 3, 4, 5, 7, 50}) {
    for (int level : {layout, layout + 200, layout + 400}) {
      SCOPED_TRACE(level);
      game::reset_game_state();
      HeadlessGame g(at_level(level));
      until_cat(g);
      g.seconds(0.5);  // drawing is suspended for the first moments
      auto strokes = hint_strokes();
      ASSERT_FALSE(strokes.empty());
      // The line tool releases the cat at the end of the first stroke.
      for (const auto& s : strokes) g.drag(s, 0.25f);
      EXPECT_TRUE(game::macka_controller::macka_odistena);
      EXPECT_FALSE(cat_body().is_kinematic());
      int most_lines = 0;
      for (int i = 0; i < 8 * 60 && !_game::well_done_vybehlo && !_game::failed_vybehlo; ++i) {
        g.frames(1);
        most_lines = std::max(most_lines, controller().pocet_dotykov_ciara);
      }
      EXPECT_TRUE(_game::well_done_vybehlo);
      EXPECT_FALSE(_game::failed_vybehlo);
      EXPECT_EQ(controller().pocet_jedlo_zozrate, level > 400 ? 3 : level > 200 ? 2 : 1);
      EXPECT_GT(most_lines, 0) << "it rode on the drawn line";
    }
  }
}

// After a three-star win the confetti pushes the cat off whatever it is stuck to, and the
// righting turns it upright: on real levels, where it has landed on floors and walls.
TEST(Feel, AThreeStarWinHopsTheCatOffTheGlueAndRightsIt) {
  for (int level : {2, 4, 123}) {
    SCOPED_TRACE(level);
    game::reset_game_state();
    HeadlessGame g(at_level(level));
    until_cat(g);
    g.seconds(0.5);  // drawing is suspended for the first moments
    for (const auto& s : hint_strokes()) g.drag(s, 0.25f);
    for (int i = 0; i < 10 * 60 && !_game::well_done_vybehlo; ++i) g.frames(1);
    ASSERT_TRUE(_game::well_done_vybehlo);
    ASSERT_EQ(game::well_done_skript::pocet_hviezd, 3);

    // Until the confetti the cat stays where it stopped, held by its glue.
    size_t held = 0;
    for (int i = 0; i < 20 * 60 && !game::well_done_skript::konfety_vystrelene; ++i) {
      held = cat_body().joints().size();
      g.frames(1);
    }
    ASSERT_TRUE(game::well_done_skript::konfety_vystrelene);
    EXPECT_GT(held, 0u) << "the cat was stuck to the level when the confetti came";
    const float before = cat().position().y;
    float highest = before;
    for (int i = 0; i < 60; ++i) {
      g.frames(1);
      highest = std::max(highest, cat().position().y);
    }
    EXPECT_GT(highest - before, 0.5f) << "the hop lifts it";

    g.seconds(20);
    // Upright, or (level 123) leaning a little on the drawn line it rolled against.
    EXPECT_LT(std::fabs(controller().naklon()), 15) << "upright 20 s after the win";
    EXPECT_TRUE(cat_body().joints().empty()) << "the righting makes no new glue";
    EXPECT_LT(cat_body().velocity().length(), 0.05f);
  }
}
