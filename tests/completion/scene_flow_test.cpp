// The result screen's buttons and the failed panel's: each releases the game scene's
// preloaded copy with a new level number.
#include <gtest/gtest.h>

#include <set>

#include "app/composition.h"
#include "completion/well_done_skript.h"
#include "core/game.h"
#include "core/menu.h"
#include "drawing/draw_line.h"
#include "headless_game.h"
#include "platform/engine/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/services/app_services.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"

using namespace mnau;
using namespace mnau::game;
using platform::Node;
using platform::Ref;

namespace {

test::HeadlessGame::Options at_level(int level, const std::filesystem::path& data_dir = {}) {
  test::HeadlessGame::Options o;
  o.level = level;
  o.data_dir = data_dir;
  return o;
}

// Looked up anew at each call: the component sits on the main camera of the current scene and goes
// away with it, so a reference must not be kept across a switch.
_menu& menu() { return *platform::Camera::main()->node().get_component<_menu>(); }

// Runs the button's click handlers directly, without a pointer, so it works wherever the panel
// stands.
void press(test::HeadlessGame& g, const char* path) {
  g.get(path).get_component<platform::Button>()->click();
}

// Presses, then waits for the fresh scene's cat; the old scene must be gone.
void switch_by(test::HeadlessGame& g, const char* button) {
  // A Ref turns false once its node is destroyed, which makes it a witness for the end of the old
  // scene.
  Ref<Node> old_panel = &g.get("Canvas/well_done");
  // Cleared because it is static: a cat left over from the old scene would end the wait below
  // before the new scene has placed its own.
  _game::macka = nullptr;
  press(g, button);
  // One frame is enough because the next copy is already loaded and only waits to be let in.
  g.frames(1);
  EXPECT_FALSE(old_panel) << "the scene was not replaced";
  g.until_cat();
}

TEST(SceneFlow, EveryGameScenePreloadsItsSuccessorAndHoldsIt) {
  test::HeadlessGame g(at_level(1));
  g.until_cat();
  Ref<Node> panel = &g.get("Canvas/well_done");
  // Two seconds leave the background load time to get as far as it can while it is held.
  g.seconds(2);
  EXPECT_TRUE(panel) << "a held load must not replace the scene";
  ASSERT_TRUE(menu().asyncLoad);
  EXPECT_EQ(menu().asyncLoad->scene_name(), "_game9");
  // A held load does not count as done. It finishes only after allow_activation is set, which is
  // what the buttons bring about.
  EXPECT_FALSE(menu().asyncLoad->is_done());
  EXPECT_FALSE(menu().asyncLoad->allow_activation);
}

TEST(SceneFlow, WinningTheNewestLevelThenNextPlaysTheUnlockedLevel) {
  test::TempDir dir;
  {
    test::HeadlessGame g(at_level(1, dir.path()));
    g.until_cat();
    // A fill of 0.8 is worth 160 points, and two stars are stored as "110"; both are looked for
    // again after the scene change.
    DrawLine::fill_amount = 0.8f;
    well_done_skript::hviezda1_ziskana = well_done_skript::hviezda2_ziskana = true;
    well_done_skript::hviezda3_ziskana = false;
    well_done_skript::find()->well_done_prid();
    g.seconds(3);
    switch_by(g, "Canvas/well_done/buttons/continue_btn");
    EXPECT_EQ(_menu::hrana_levelka, 2);
    EXPECT_NE(g.find("urovne/uroven002"), nullptr);
    EXPECT_EQ(g.find("urovne/uroven001"), nullptr);
    EXPECT_FALSE(_game::well_done_vybehlo);
    EXPECT_EQ(_menu::scena_po_medziscene, "uroven002");
    // The fresh scene read the saved progress back.
    EXPECT_EQ(_menu::levelka, 2);
    EXPECT_EQ(_menu::pole_score[0], 160);
    EXPECT_EQ(_menu::pole_hviezdy[0], "110");
  }
  // A later run of the game starts where this one stopped.
  reset_game_state();
  // The static state was reset just before, so level 2 and its stars can come only from the
  // directory. Level 0 asks for the menu background and leaves the unlocked level to the store.
  test::HeadlessGame g(at_level(0, dir.path()));
  g.until_cat();
  EXPECT_EQ(_menu::levelka, 2);
  EXPECT_EQ(_menu::pole_hviezdy[0], "110");
}

TEST(SceneFlow, NextAfterAReplayOrTheLastLevel) {
  test::HeadlessGame g(at_level(1));
  g.until_cat();
  _menu& m = menu();
  // No frame runs between the clicks, so the scene stays in place and m remains valid through all
  // the calls.
  auto next = [&](int h, int L) {
    _menu::hrana_levelka = h;
    _menu::levelka = L;
    m.continue_btn_click();
    return _menu::hrana_levelka;
  };
  EXPECT_EQ(next(37, 38), 38);  // the newest level was just won
  EXPECT_EQ(next(12, 38), 13);  // a replay goes on to the following level
  EXPECT_EQ(next(37, 38), 38);
  // The newest level is also the one being played, so there is no unlocked level to go on to and
  // the number stays at 1.
  EXPECT_EQ(next(1, 1), 1);
  std::set<int> after_last;
  // After the last level the choice is random between 401 and 441, both included, which makes 41
  // values. With 1000 draws the chance of missing any of them is below one in a hundred million.
  for (int i = 0; i < 1000; ++i) after_last.insert(next(600, 600));
  EXPECT_EQ(after_last.size(), 41u);
  EXPECT_EQ(*after_last.begin(), 401);
  EXPECT_EQ(*after_last.rbegin(), 441);
}

TEST(SceneFlow, HomeShowsTheMenuBackgroundWithoutTheLevelInterface) {
  test::HeadlessGame g(at_level(3));
  g.until_cat();
  well_done_skript::find()->well_done_prid();
  g.seconds(3);
  // Set to false first, so that finding it true later proves that the home button did it.
  _menu::ukaz_home = false;
  switch_by(g, "Canvas/well_done/buttons/home_btn");
  EXPECT_EQ(_menu::hrana_levelka, 0);
  EXPECT_TRUE(_menu::ukaz_home);
  EXPECT_NE(g.find("urovne/uroven000"), nullptr);
  EXPECT_FALSE(g.get("Canvas/game_ui").active_self());
}

TEST(SceneFlow, RestartFromTheFailedPanelReplaysTheLevelAndTimesTheSwitch) {
  test::HeadlessGame g(at_level(4));
  g.until_cat();
  platform::AppServices::of(g.engine()).clock().set_fixed({2026, 5, 1, 9, 30, 0, 250});
  _game::on_main_camera()->failed_prid();
  // The slide takes 0.5 s. The button's screen position is read afterwards and must be final, or
  // the press would miss it.
  g.seconds(0.6);  // slid in
  // Through the real pointer path: the restart button of the failed panel.
  Node& button = g.get("Canvas/failed/buttons/restart_btn");
  auto* rect = button.get_component<platform::RectTransform>();
  ASSERT_NE(rect, nullptr);
  platform::Vec2 centre = rect->local_to_screen({0, 0});  // the pivot is the middle
  Ref<Node> old_panel = &g.get("Canvas/failed");
  _game::macka = nullptr;
  g.pointer_down_screen(centre);
  // Press and release fall in different frames, as with a real finger; the two frames after the
  // release let the click be handled and the scene change.
  g.frames(1);
  g.pointer_up_screen(centre);
  g.frames(2);
  EXPECT_FALSE(old_panel) << "the scene was not replaced";
  // Milliseconds since midnight on the fixed clock, without the date: 32,400,000 + 1,800,000 + 250
  // = 34,200,250.
  EXPECT_EQ(_menu::trvanie_prechodu, 9 * 3600000 + 30 * 60000 + 250);
  g.until_cat();
  EXPECT_EQ(_menu::hrana_levelka, 4);
  // The flag is static, so the fresh scene has to clear it, or the replayed level would count as
  // already lost.
  EXPECT_FALSE(_game::failed_vybehlo);
  EXPECT_NE(g.find("urovne/uroven004"), nullptr);
}

TEST(SceneFlow, HomeFromTheFailedPanel) {
  test::HeadlessGame g(at_level(2));
  g.until_cat();
  _game::on_main_camera()->failed_prid();
  g.seconds(0.6);
  switch_by(g, "Canvas/failed/buttons/home_btn");
  EXPECT_EQ(_menu::hrana_levelka, 0);
  EXPECT_NE(g.find("urovne/uroven000"), nullptr);
}

TEST(SceneFlow, RestartAfterAWinReplaysTheSameLevel) {
  test::HeadlessGame g(at_level(2));
  g.until_cat();
  well_done_skript::find()->well_done_prid();
  g.seconds(3);
  switch_by(g, "Canvas/well_done/buttons/restart_btn");
  EXPECT_EQ(_menu::hrana_levelka, 2);
  // The store was empty, so level 1 was still the newest although level 2 was played. Only a win
  // on the newest level moves this number.
  EXPECT_EQ(_menu::levelka, 1);  // played past the unlocked level: nothing unlocks
}

}  // namespace
