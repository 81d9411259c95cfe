// The ink budget, its charge per vertex, the ink bar with its cookie markers and the
// star flags, and what running out of ink does.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/composition.h"
#include "cat/macka_controller.h"
#include "completion/well_done_skript.h"
#include "drawing/ink_table.h"
#include "drawing_fixture.h"
#include "platform/engine/content_error.h"
#include "platform/engine/engine.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "ui/funny_tween.h"

using namespace mnau;
using namespace mnau::game;
using platform::Node;
using platform::Vec2;

namespace {

TEST(InkBudget, SinglePrecisionWithTheLevelMultipliers) {
  test::HeadlessGame g;  // the table comes from the running assets
  // 201 shows the single-precision result: 28 x 1.1f is 30.800001f, where double
  // arithmetic would round to 30.799999f.
  const std::pair<int, float> cases[] = {
      {1, 37.268f}, {2, 175.692f}, {200, 176.0f}, {201, 30.800001f}, {400, 220.0f}};
  for (auto [level, budget] : cases) EXPECT_EQ(DrawLine::rozpocet_atramentu(level), budget) << level;
  EXPECT_THROW(DrawLine::rozpocet_atramentu(0), std::out_of_range);
  EXPECT_THROW(DrawLine::rozpocet_atramentu(601), std::out_of_range);
}

TEST(InkBudget, TableHoldsTheTunedLevelsAndReplaysItsLayouts) {
  test::HeadlessGame g;
  const auto t = DrawLine::zostatok_atramentu_test();
  const float first20[] = {93, 67, 93, 85, 94, 87, 86, 96, 89, 88, 96, 90, 68, 89, 87, 82, 77, 89, 92, 66};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(t[i], first20[i]) << "level " << i + 1;
  EXPECT_EQ(t[90], 44);
  EXPECT_EQ(t[91], 42);
  EXPECT_EQ(t[178], 98);
  EXPECT_EQ(t[199], 60);
  EXPECT_EQ(*std::min_element(t.begin(), t.end()), 42);
  EXPECT_EQ(*std::max_element(t.begin(), t.end()), 98);
  int changed2 = 0, changed3 = 0;
  for (int i = 0; i < 200; ++i) {
    changed2 += t[i] != t[i + 200];
    changed3 += t[i + 200] != t[i + 400];
  }
  EXPECT_EQ(changed2, 32);
  EXPECT_EQ(changed3, 6);
  for (float v : t) EXPECT_EQ(v, std::floor(v));
}

// A table of n levels, every level leaving 50 percent.
std::string ink_rows(int n) {
  std::string s = "level,zostatok_atramentu\n";
  for (int i = 1; i <= n; ++i) s += std::to_string(i) + ",50\n";
  return s;
}

TEST(InkTable, ReadsEveryLevelInOrder) {
  InkTable t = parse_ink_table(ink_rows(600), "t.csv");
  EXPECT_EQ(t[0], 50);
  EXPECT_EQ(t[599], 50);
  // Windows line endings and no final newline read the same.
  std::string crlf = "level,zostatok_atramentu\r\n";
  for (int i = 1; i <= 600; ++i) crlf += std::to_string(i) + (i == 7 ? ",12.5" : ",50") + (i < 600 ? "\r\n" : "");
  EXPECT_EQ(parse_ink_table(crlf, "t.csv")[6], 12.5f);
}

TEST(InkTable, AMalformedOrShortTableNamesTheFileAndLine) {
  auto replace_row = [](int level, const std::string& row) {
    std::string s = ink_rows(600);
    std::string old = "\n" + std::to_string(level) + ",50\n";
    s.replace(s.find(old) + 1, old.size() - 2, row);
    return s;
  };
  const std::pair<std::string, const char*> cases[] = {
      {ink_rows(599), "line 601: the table ends at level 599"},
      {ink_rows(0), "line 2: the table ends at level 0"},
      {ink_rows(600) + "601,50\n", "line 602: rows past level 600"},
      {"level;zostatok\n", "line 1: the table starts with the header"},
      {replace_row(17, "17,9x"), "line 18: \"9x\" is not a percentage"},
      {replace_row(17, "17,"), "line 18: \"\" is not a percentage"},
      {replace_row(17, "17,150"), "line 18: \"150\" is not a percentage"},
      {replace_row(17, "17,nan"), "line 18: \"nan\" is not a percentage"},
      {replace_row(17, "18,50"), "line 18: expected level 17, got 18"},
      {replace_row(17, "1750"), "line 18: expected \"level,percent\""},
  };
  for (const auto& [text, message] : cases) {
    try {
      parse_ink_table(text, "resources/levels/zostatok_atramentu.csv");
      ADD_FAILURE() << "accepted: " << message;
    } catch (const platform::ContentError& e) {
      EXPECT_EQ(e.file(), "resources/levels/zostatok_atramentu.csv");
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(InkBar, SetUpPlacesCookiesAtTheThresholdsAndHoldsAllStars) {
  test::DrawingLevel lv(1);
  DrawLine& d = lv.dl();
  EXPECT_EQ(DrawLine::mnozstvo_atramentu, 37.268f);
  EXPECT_EQ(d.mnozstvo_atramentu_zac, 37.268f);
  EXPECT_EQ(DrawLine::fill_amount, 1);
  EXPECT_TRUE(well_done_skript::hviezda1_ziskana && well_done_skript::hviezda2_ziskana &&
              well_done_skript::hviezda3_ziskana);
  // The scene puts cookie01 and cookie03 at the ends (8 and 692); level 1's thresholds are 55/70/90.
  EXPECT_FLOAT_EQ(d.cookie01->anchored_position().x, 8 + 684 * 0.55f);
  EXPECT_FLOAT_EQ(d.cookie02->anchored_position().x, 8 + 684 * 0.7f);
  EXPECT_FLOAT_EQ(d.cookie03->anchored_position().x, 8 + 684 * 0.9f);
  EXPECT_FALSE(d.podbar_cerveny->active_self());
  EXPECT_FALSE(d.pero->active_self());
  EXPECT_TRUE(d.pero->find("pero01")->active_self());
  EXPECT_FALSE(d.pero->find("pero02")->active_self());
}

TEST(InkBar, MissingDrawingContentIsAContentErrorNamingTheObject) {
  reset_game_state();
  _menu::hrana_levelka = 1;
  platform::Engine e;
  Node* n = e.scenes().active().create_node("kreslenie");
  n->add_component<DrawLine>();
  try {
    e.frame(1.0 / 60);
    FAIL() << "a drawing without its capsule started";
  } catch (const platform::ContentError& err) {
    EXPECT_NE(std::string(err.what()).find("kreslenie/kapsla"), std::string::npos) << err.what();
  }
  platform::Engine e2;
  Node* scaled = e2.scenes().active().create_node("kreslenie");
  scaled->set_local_scale({2, 2, 1});
  scaled->add_component<DrawLine>();
  try {
    e2.frame(1.0 / 60);
    FAIL() << "a scaled drawing object started";
  } catch (const platform::ContentError& err) {
    EXPECT_NE(std::string(err.what()).find("origin"), std::string::npos) << "vertices are world points";
  }
  reset_game_state();
}

TEST(InkBar, StarsGoOneByOneAsTheThresholdsAreCrossed) {
  test::DrawingLevel lv(1);
  DrawLine& d = lv.dl();
  // Budget 37.268, thresholds 55/70/90: below 45 % after 21 charges, below 30 % after 27,
  // below 10 % after 34.
  struct Step {
    int charges;
    bool h1, h2, h3;
  };
  int done = 0;
  for (Step s : {Step{20, true, true, true}, Step{21, true, true, false}, Step{26, true, true, false},
                 Step{27, true, false, false}, Step{33, true, false, false}, Step{34, false, false, false}}) {
    for (; done < s.charges; ++done) d.uber_atrament();
    lv.g().seconds(0.3);  // the shrink takes 0.2 s
    EXPECT_EQ(well_done_skript::hviezda1_ziskana, s.h1) << s.charges;
    EXPECT_EQ(well_done_skript::hviezda2_ziskana, s.h2) << s.charges;
    EXPECT_EQ(well_done_skript::hviezda3_ziskana, s.h3) << s.charges;
    // cookie01 stands for the third star, cookie03 for the first.
    EXPECT_EQ(d.cookie01->active_self(), s.h3) << s.charges;
    EXPECT_EQ(d.cookie02->active_self(), s.h2) << s.charges;
    EXPECT_EQ(d.cookie03->active_self(), s.h1) << s.charges;
  }
  EXPECT_FLOAT_EQ(d.cookie01->local_scale().x, 0.01f);
  EXPECT_FLOAT_EQ(d.maska->fill_amount(), (37.268f - 34) / 37.268f);
}

TEST(InkBar, TheBarAnimatesToEachNewFillFromTheLastTarget) {
  test::DrawingLevel lv(1);
  DrawLine& d = lv.dl();
  d.uber_atrament();
  lv.g().frames(3);  // 0.05 of 0.15 s
  float mid = d.maska->fill_amount();
  EXPECT_LT(mid, 1);
  EXPECT_GT(mid, DrawLine::fill_amount);
  d.uber_atrament();  // restarts from the previous target, not from where the bar is
  lv.g().frames(1);
  EXPECT_LT(d.maska->fill_amount(), (37.268f - 1) / 37.268f);
  lv.g().seconds(0.2);
  EXPECT_FLOAT_EQ(d.maska->fill_amount(), (37.268f - 2) / 37.268f);
}

// Charges until the stroke ends; returns the number of vertices appended.
int draw_until_out_of_ink(test::DrawingLevel& lv) {
  // Round a circle in the free sky of the level, 0.3 per frame: no sharp corner.
  lv.press({5, 3.5f});
  for (int i = 1; i < 2000 && _game::kreslenie_dovolene; ++i) {
    float a = 0.2f * static_cast<float>(i);
    lv.hold({5 + 1.5f * std::cos(a), 3.5f + 1.5f * std::sin(a)});
  }
  return static_cast<int>(lv.dl().m_Points.size());
}

TEST(InkExhaustion, TheVertexBelowZeroEndsTheStrokeAndDrawing) {
  struct Case {
    float budget;
    int vertices;
  };
  // 37.268 leaves 0.268 after 37 vertices: the 38th goes below. 176 reaches exactly 0
  // at 176, which does not end the stroke; the 177th does.
  for (Case c : {Case{37.268f, 38}, Case{176, 177}}) {
    test::DrawingLevel lv(1);
    macka_controller::macka_odistena = true;  // the cat stays where it is
    DrawLine& d = lv.dl();
    DrawLine::mnozstvo_atramentu = c.budget;
    d.mnozstvo_atramentu_zac = c.budget;
    EXPECT_EQ(draw_until_out_of_ink(lv), c.vertices) << c.budget;
    EXPECT_LT(DrawLine::fill_amount, 0);
    EXPECT_FALSE(_game::kreslenie_dovolene);
    EXPECT_FALSE(d.kreslim());
    EXPECT_TRUE(lv.body().simulated()) << "the stroke was finished";
    EXPECT_TRUE(d.podbar_cerveny->active_self());
    // Both the vertex that emptied the bar and the one below zero asked for the
    // restart button's animation: it gets one.
    lv.g().seconds(2.1);
    EXPECT_EQ(lv.g().get("Canvas/game_ui/restart3_btn").get_components<funny_tween>().size(), 1u);
  }
}

TEST(InkExhaustion, NoFurtherStrokeTheRedMarkerOnPressAndTheRestartButtonCallsAfterTwoSeconds) {
  test::DrawingLevel lv(1);
  macka_controller::macka_odistena = true;
  DrawLine& d = lv.dl();
  DrawLine::mnozstvo_atramentu = 0;  // a whole-number budget spent to exactly 0
  d.mnozstvo_atramentu_zac = 10;
  lv.press({4, 3});  // one vertex takes the fill below 0: a dot, and the end of drawing
  EXPECT_FALSE(_game::kreslenie_dovolene);
  ASSERT_EQ(lv.lines().size(), 1u);
  EXPECT_EQ(lv.path().vertex_count(), 1);
  EXPECT_TRUE(lv.body().simulated());
  lv.release({4, 3});
  EXPECT_FALSE(d.podbar_cerveny->active_self());

  // Through the real pointer now: pressing anywhere shows the red marker, no line.
  lv.g().pointer_down({6, 3});
  lv.g().frames(1);
  EXPECT_TRUE(d.podbar_cerveny->active_self());
  lv.g().pointer_move({7, 3});
  lv.g().frames(5);
  lv.g().pointer_up({7, 3});
  lv.g().frames(1);
  EXPECT_FALSE(d.podbar_cerveny->active_self());
  EXPECT_EQ(lv.lines().size(), 1u);

  Node& restart = lv.g().get("Canvas/game_ui/restart3_btn");
  EXPECT_EQ(restart.get_component<funny_tween>(), nullptr);
  lv.g().seconds(2.1);
  auto* ft = restart.get_component<funny_tween>();
  ASSERT_NE(ft, nullptr);
  EXPECT_EQ(ft->typ_animacie, 5);
  EXPECT_TRUE(platform::tween::is_tweening(restart));
}

TEST(InkExhaustion, AWonLevelKeepsTheRestartButtonQuiet) {
  test::DrawingLevel lv(1);
  macka_controller::macka_odistena = true;
  DrawLine::mnozstvo_atramentu = 0;
  lv.dl().mnozstvo_atramentu_zac = 10;
  lv.press({4, 3});
  lv.release({4, 3});
  well_done_skript::find()->well_done_prid();
  lv.g().seconds(2.2);
  EXPECT_EQ(lv.g().get("Canvas/game_ui/restart3_btn").get_component<funny_tween>(), nullptr);
}

}  // namespace
