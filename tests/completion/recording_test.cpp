// A won level's score, stars, unlock and save, and the camera frame kept around the cat:
// the rules on their own, in a bare engine with a store in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/composition.h"
#include "completion/well_done_skript.h"
#include "core/game.h"
#include "core/menu.h"
#include "drawing/draw_line.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_manager.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween_manager.h"

using namespace mnau;
using namespace mnau::game;
using platform::Engine;
using platform::KeyValueStore;
using platform::Node;

namespace {

TEST(Score, TenTimesTheInkLeftInTwentiethsRoundedHalfToEven) {
  const std::pair<float, int> cases[] = {
      {1.0f, 200},   {0.5f, 100}, {0.175f, 40}, {0.125f, 20},  {0.025f, 0},
      {0.0f, 0},     {-0.01f, 0}, {-0.5f, 0},   {0.925f, 180}, {0.975f, 200},
      {0.999f, 200}, {0.26f, 50}, {0.06f, 10},  {0.074f, 10},  {0.076f, 20},
  };
  for (auto [fill, score] : cases) {
    DrawLine::fill_amount = fill;
    EXPECT_EQ(well_done_skript::score_na_zapisanie(), score) << "fill " << fill;
  }
  // A level whose budget came out as nothing must not produce a wild number.
  EXPECT_EQ(well_done_skript::score_z_atramentu(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(well_done_skript::score_z_atramentu(-std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(well_done_skript::score_z_atramentu(std::numeric_limits<float>::infinity()), 200);
  DrawLine::fill_amount = 1;
}

TEST(Stars, AWonStarIsNeverLost) {
  struct Case {
    const char* old;
    bool h1, h2, h3;
    const char* merged;
  };
  const Case cases[] = {
      {"100", true, true, false, "110"},
      {"110", true, false, false, "110"},
      {"000", false, false, false, "000"},
      {"001", true, false, false, "101"},
      {"111", false, false, false, "111"},
      {"000", true, true, true, "111"},
      // Damaged strings: anything but "1" is an unwon star, missing places too.
      {"1x1", false, false, false, "101"},
      {"1", false, false, true, "101"},
      {"", true, false, false, "100"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(well_done_skript::zluc_hviezdy(c.old, c.h1, c.h2, c.h3), c.merged) << c.old;
}

TEST(Headline, TheLastHeldStarNamesItAndTheLastLevelPromisesMore) {
  EXPECT_EQ(well_done_skript::napis(false, false, false, 3), "You did it!");
  EXPECT_EQ(well_done_skript::napis(true, false, false, 3), "Good job!");
  EXPECT_EQ(well_done_skript::napis(true, true, false, 3), "Well done!");
  EXPECT_EQ(well_done_skript::napis(true, true, true, 3), "Awesome!!!");
  for (bool h : {false, true}) EXPECT_EQ(well_done_skript::napis(h, h, h, 600), "New levels\ncoming soon");
  EXPECT_EQ(well_done_skript::napis(true, true, true, 599), "Awesome!!!");
}

// A bare engine whose active scene has a chosen name and whose store lives in memory.
class Recording : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_game_state();
    engine_.add_module(std::make_unique<platform::StoreModule>(KeyValueStore::in_memory()));
    engine_.scenes().set_builder(
        [](Engine& e, const std::string& name) { return std::make_unique<platform::Scene>(&e, name); });
    engine_.scenes().load_now("level_test_scene");
    previous_sink_ = platform::log::set_sink([this](platform::LogLevel l, std::string_view m) {
      if (l == platform::LogLevel::error) errors_.emplace_back(m);
    });
  }
  void TearDown() override {
    platform::log::set_sink(previous_sink_);
    DrawLine::fill_amount = 1;
    reset_game_state();
  }
  KeyValueStore& store() { return platform::key_value_store(engine_); }

  // Wins level h with levelka L, ink left giving `score`, and these star flags.
  void win(int h, int L, float fill, bool h1, bool h2, bool h3) {
    _menu::hrana_levelka = h;
    _menu::levelka = L;
    DrawLine::fill_amount = fill;
    well_done_skript::hviezda1_ziskana = h1;
    well_done_skript::hviezda2_ziskana = h2;
    well_done_skript::hviezda3_ziskana = h3;
    well_done_skript w;
    w.zapis_score();
  }

  Engine engine_;
  std::vector<std::string> errors_;
  platform::log::Sink previous_sink_;
};

TEST_F(Recording, AReplayOnlyImprovesAScoreRecordedBeforeAndKeepsTheUnlock) {
  struct Case {
    int stored;
    float fill;
    int kept;
  };
  // 150 over 120, 100 over 120, 150 over a stored 0 (never replaced on a replay).
  const Case cases[] = {{120, 0.75f, 150}, {120, 0.5f, 120}, {0, 0.75f, 0}};
  for (const Case& c : cases) {
    _menu::pole_score[4] = c.stored;
    _menu::pole_hviezdy[4] = "100";
    win(5, 9, c.fill, true, true, false);
    EXPECT_EQ(_menu::pole_score[4], c.kept) << "stored " << c.stored;
    EXPECT_EQ(_menu::pole_hviezdy[4], "110") << "stored " << c.stored;
    EXPECT_EQ(_menu::levelka, 9);
    // And it is all on the store already.
    EXPECT_EQ(store().get_int("levelka"), 9);
    EXPECT_FALSE(store().has_pending_writes());
  }
}

TEST_F(Recording, WinningTheNewestLevelUnlocksTheNextAndSaves) {
  _menu::pole_score[8] = 180;
  win(9, 9, 0.5f, true, false, false);
  // The newest level takes its score as it is, even below an earlier one.
  EXPECT_EQ(_menu::pole_score[8], 100);
  EXPECT_EQ(_menu::pole_hviezdy[8], "100");
  EXPECT_EQ(_menu::levelka, 10);
  EXPECT_EQ(store().get_int("levelka"), 10);
  EXPECT_FALSE(store().get_string("pole_score").empty());
  EXPECT_TRUE(errors_.empty());
}

TEST_F(Recording, TheLastLevelStaysTheLast) {
  win(600, 600, 1.0f, true, true, true);
  EXPECT_EQ(_menu::pole_score[599], 200);
  EXPECT_EQ(_menu::pole_hviezdy[599], "111");
  EXPECT_EQ(_menu::levelka, 600);
  EXPECT_EQ(store().get_int("levelka"), 600);
}

TEST_F(Recording, NoLevelNumberRecordsNothing) {
  win(0, 4, 1.0f, true, true, true);
  EXPECT_EQ(_menu::levelka, 4);
  EXPECT_FALSE(store().has_key("levelka"));
  for (int s : _menu::pole_score) ASSERT_EQ(s, 0);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "hru neukladam - hrana levelka je 0!!!!!!!!!!!!!!!!!!");
}

TEST_F(Recording, ATestSceneRecordsInMemoryOnly) {
  engine_.scenes().load_now("test_level");
  win(3, 3, 1.0f, true, true, true);
  EXPECT_EQ(_menu::levelka, 4);
  EXPECT_EQ(_menu::pole_score[2], 200);
  EXPECT_FALSE(store().has_key("levelka"));
  EXPECT_FALSE(store().has_pending_writes());
}

// --- camera frame at the win ---

class CameraFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_game_state();
    platform::install_tweens(engine_);
    platform::Scene& s = engine_.scenes().active();
    Node* urovne = s.create_node("urovne");
    level_ = s.create_node("uroven001", urovne);
    roh01_ = s.create_node("roh01", level_);
    roh02_ = s.create_node("roh02", level_);
    cat_ = s.create_node("macka1", level_);
    _menu::hrana_levelka = 1;
    _game::macka = cat_;
    // Inactive: the panel's own set-up is not part of these cases.
    holder_ = s.create_node("well_done");
    holder_->set_active(false);
  }
  void TearDown() override { reset_game_state(); }

  // Corners at r1 and r2, the cat at c; the corners' heights after the 2 s move.
  std::pair<float, float> frame(float r1, float r2, float c) {
    roh01_->set_position(platform::Vec2{-5, r1});
    roh02_->set_position(platform::Vec2{5, r2});
    cat_->set_position(platform::Vec2{0, c});
    holder_->add_component<well_done_skript>().kamera_na_macku();
    for (int i = 0; i < 130; ++i) engine_.frame(1.0 / 60);
    return {roh01_->position().y, roh02_->position().y};
  }

  Engine engine_;
  Node *level_ = nullptr, *roh01_ = nullptr, *roh02_ = nullptr, *cat_ = nullptr, *holder_ = nullptr;
};

TEST_F(CameraFrame, TheCatEndsFortyPercentFromTheEdgeItWasNear) {
  struct Case {
    float r1, r2, c;
    float new1, new2;
  };
  const Case cases[] = {
      {0, 10, 5, 0, 10},   // the middle: nothing moves
      {0, 10, 6, 0, 10},   // exactly 0.4 from the top: nothing moves
      {0, 10, 4, 0, 10},   // exactly 0.4 from the bottom: nothing moves
      {0, 10, 9, 3, 13},   // 0.1 from the top: the frame rises
      {0, 10, 1, -3, 7},   // 0.1 from the bottom: the frame sinks
      {0, 10, 12, 6, 16},  // beyond the top edge
      {10, 0, 1, 7, -3},   // corners the other way up: 0.1 from "roh02"
      {-4, 6, -6.5f, -10.5f, -0.5f},
  };
  for (const Case& k : cases) {
    auto [y1, y2] = frame(k.r1, k.r2, k.c);
    EXPECT_NEAR(y1, k.new1, 1e-4) << k.r1 << " " << k.r2 << " cat " << k.c;
    EXPECT_NEAR(y2, k.new2, 1e-4) << k.r1 << " " << k.r2 << " cat " << k.c;
    EXPECT_FLOAT_EQ(roh01_->position().x, -5);  // only heights move
  }
}

TEST_F(CameraFrame, TheMoveTakesTwoSecondsEasedInAndOut) {
  roh01_->set_position(platform::Vec2{0, 0});
  roh02_->set_position(platform::Vec2{0, 10});
  cat_->set_position(platform::Vec2{0, 9});
  holder_->add_component<well_done_skript>().kamera_na_macku();
  auto at = [&](double seconds) {
    while (engine_.time().time() + 1e-9 < seconds) engine_.frame(1.0 / 60);
    return roh02_->position().y;
  };
  // Cubic in-out: a sixteenth of the way at a quarter of the time, half at the middle
  // (a linear move would be a quarter of the way at 0.5 s).
  EXPECT_NEAR(at(0.5), 10 + 3 * 0.0625f, 0.1f);
  EXPECT_NEAR(at(1.0), 11.5f, 0.1f);
  EXPECT_LT(at(1.9), 13);
  EXPECT_FLOAT_EQ(at(2.1), 13);
}

}  // namespace
