// reset_game_state brings every game-wide static back to a fresh start's value.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/composition.h"
#include "cat/macka_controller.h"
#include "completion/well_done_skript.h"
#include "core/game.h"
#include "core/menu.h"
#include "core/moje.h"
#include "core/singleton.h"
#include "drawing/draw_line.h"
#include "headless_game.h"
#include "ads/ogury_skript.h"
#include "audio/player_prefs.h"
#include "menus/hud_fps.h"
#include "shop/nakup_menu_skript.h"
#include "ui/pozadie_skript.h"

using namespace mnau;
using namespace mnau::game;
using platform::Node;

namespace {

// Every owner's state compared against a default-constructed one: a fresh start.
bool everything_fresh() {
  // One differing field in any of the twelve owners makes the whole chain false, so callers learn
  // that something is not fresh but not which field. An owner with its own state struct has to be
  // added here as well, or a reset that misses it goes unnoticed.
  return _menu::state == MenuState{} && _game::state == RunningLevelState{} && _moje::state == DevLogState{} &&
         singleton::state == PersistentRootState{} && DrawLine::state == InkState{} &&
         macka_controller::state == CatState{} && well_done_skript::state == LevelWonState{} &&
         pozadie_skript::state == BackdropState{} && hud_fps::state == MenusState{} &&
         player_prefs::state == VolumeState{} && ogury_skript::state == AdsState{} &&
         nakup_menu_skript::state == DailyGiftState{};
}

// The entries run long after the list is built, so each change is stored as a callable. It
// receives the running game because some statics can only be given a real node or component of the
// scene.
struct Change {
  // Printed when an expectation fails, since the comparison itself cannot tell which static was at
  // fault.
  const char* name;
  std::function<void(test::HeadlessGame&)> apply;
};

// One change per game-wide static, written through the name the game uses.
std::vector<Change> every_static() {
  // Any live node will do, because the pointer only has to differ from the empty one of a fresh
  // start. The entries that use this helper capture it by copy: they are called after this
  // function has returned, when a reference to it would dangle.
  auto node = [](test::HeadlessGame& g) { return &g.get("urovne"); };
  // Each value has to differ from its default, or everything_fresh() stays true after the change
  // and the test fails for that name. The sound effects entry, for example, writes -80 where a
  // fresh start has -4. The darcek_caka entry calls novy_den() instead of assigning.
  return {
      {"_menu::ukaz_home", [](auto&) { _menu::ukaz_home = false; }},
      {"ogury_skript::min_levelka_ukazanie_banner", [](auto&) { ogury_skript::min_levelka_ukazanie_banner = 1; }},
      {"ogury_skript::min_levelka_ukazanie_interstitial",
       [](auto&) { ogury_skript::min_levelka_ukazanie_interstitial = 1; }},
      {"ogury_skript::min_pauza_interstitial", [](auto&) { ogury_skript::min_pauza_interstitial = 1; }},
      {"ogury_skript::cas_interstitial", [](auto&) { ogury_skript::cas_interstitial = 99; }},
      {"ogury_skript::inicializovane", [](auto&) { ogury_skript::inicializovane = true; }},
      {"ogury_skript::banner_ukazany", [](auto&) { ogury_skript::banner_ukazany = true; }},
      {"_menu::hrana_levelka", [](auto&) { _menu::hrana_levelka = 37; }},
      {"_menu::zmena_decibelov_sound_fx", [](auto&) { _menu::zmena_decibelov_sound_fx = -80; }},
      {"_menu::zmena_decibelov_music", [](auto&) { _menu::zmena_decibelov_music = -80; }},
      {"_menu::levelky_ukazane", [](auto&) { _menu::levelky_ukazane = true; }},
      {"_menu::scena_po_medziscene", [](auto&) { _menu::scena_po_medziscene = "uroven005"; }},
      {"_menu::naposledy_ukazana_strana", [](auto&) { _menu::naposledy_ukazana_strana = 3; }},
      {"_menu::hrana_melodia_zaloha", [](auto&) { _menu::hrana_melodia_zaloha = 2; }},
      {"_menu::trvanie_prechodu", [](auto&) { _menu::trvanie_prechodu = 5; }},
      {"_menu::trvanie_prechodu2", [](auto&) { _menu::trvanie_prechodu2 = 5; }},
      {"_menu::levelka", [](auto&) { _menu::levelka = 42; }},
      {"_menu::peniaze", [](auto&) { _menu::peniaze = 900; }},
      {"_menu::kupene_ciary", [](auto&) { _menu::kupene_ciary = "123"; }},
      {"_menu::kupene_macky", [](auto&) { _menu::kupene_macky = "12"; }},
      {"_menu::stx", [](auto&) { _menu::stx = "111"; }},
      {"_menu::pole_hviezdy", [](auto&) { _menu::pole_hviezdy[4] = "110"; }},
      {"_menu::pole_score", [](auto&) { _menu::pole_score[4] = 180; }},
      {"_game::original_timescale", [](auto&) { _game::original_timescale = 0.5f; }},
      {"_game::well_done_vybehlo", [](auto&) { _game::well_done_vybehlo = true; }},
      {"_game::failed_vybehlo", [](auto&) { _game::failed_vybehlo = true; }},
      {"_game::macka", [=](auto& g) { _game::macka = node(g); }},
      {"_game::kruh", [=](auto& g) { _game::kruh = node(g); }},
      {"_game::stara_macka", [=](auto& g) { _game::stara_macka = node(g); }},
      {"_game::hint", [=](auto& g) { _game::hint = node(g); }},
      {"_game::kreslenie_dovolene", [](auto&) { _game::kreslenie_dovolene = true; }},
      {"_game::kreslenie_pozastavene", [](auto&) { _game::kreslenie_pozastavene = true; }},
      {"_moje::log_txt", [=](auto& g) { _moje::log_txt = node(g); }},
      {"_moje::ukaz_log_txt", [](auto&) { _moje::ukaz_log_txt = true; }},
      {"singleton::playerInstance",
       [](auto& g) { singleton::playerInstance = g.get("Canvas_singleton").template get_component<singleton>(); }},
      {"DrawLine::mnozstvo_atramentu", [](auto&) { DrawLine::mnozstvo_atramentu = 123; }},
      {"DrawLine::fill_amount", [](auto&) { DrawLine::fill_amount = 0.25f; }},
      {"macka_controller::macka_odistena", [](auto&) { macka_controller::macka_odistena = true; }},
      {"well_done_skript::pocet_hviezd", [](auto&) { well_done_skript::pocet_hviezd = 3; }},
      {"well_done_skript::hviezda1_ziskana", [](auto&) { well_done_skript::hviezda1_ziskana = true; }},
      {"well_done_skript::hviezda2_ziskana", [](auto&) { well_done_skript::hviezda2_ziskana = true; }},
      {"well_done_skript::hviezda3_ziskana", [](auto&) { well_done_skript::hviezda3_ziskana = true; }},
      {"well_done_skript::konfety_vystrelene", [](auto&) { well_done_skript::konfety_vystrelene = true; }},
      {"pozadie_skript::cierna_farba", [](auto&) { pozadie_skript::cierna_farba = true; }},
      {"hud_fps::ukaz_hudfps", [](auto&) { hud_fps::ukaz_hudfps = true; }},
      {"player_prefs::music_volume", [](auto&) { player_prefs::music_volume = -80; }},
      {"player_prefs::sound_fx_volume", [](auto&) { player_prefs::sound_fx_volume = -80; }},
      {"nakup_menu_skript::darcek_caka", [](auto&) { nakup_menu_skript::novy_den(); }},
      {"nakup_menu_skript::daily_menu", [=](auto& g) { nakup_menu_skript::daily_menu = node(g); }},
  };
}

// The statics outlive a single test, so the fixture resets them on both sides of it and no test
// depends on which one ran before.
class GameWideState : public ::testing::Test {
 protected:
  void SetUp() override {
    // This comes before the game is built, so that the level starts from known values and not from
    // what an earlier test in the same process left behind.
    reset_game_state();
    test::HeadlessGame::Options o;
    o.level = 1;
    game.emplace(o);
    // A real level start: the persistent root, the cat and the ink are live.
    game->until_cat();
  }
  // GoogleTest calls this before it destroys the fixture, so statics that point at nodes are
  // cleared while the game that holds those nodes still exists.
  void TearDown() override { reset_game_state(); }

  // Optional so that construction can wait for SetUp, after the reset and with the level chosen.
  // It stays alive through the test body because the changes look up nodes in it.
  std::optional<test::HeadlessGame> game;
};

// Takes the statics one at a time, each from a fresh state, so a failure names the single static
// that escaped its owner's state or the reset.
TEST_F(GameWideState, EveryStaticIsPartOfTheStateItsOwnerResets) {
  for (const Change& c : every_static()) {
    // On the first pass this clears what the level start has set. On later passes it keeps an
    // entry that failed from spoiling the next one.
    reset_game_state();
    // An assertion and not an expectation: from a state that is already dirty, the check after the
    // change would pass even if the change had touched nothing that is compared.
    ASSERT_TRUE(everything_fresh());
    c.apply(*game);
    // A name that is not backed by its owner's state would escape the reset.
    EXPECT_FALSE(everything_fresh()) << c.name;
    reset_game_state();
    // Together with the check before the reset this shows both halves: the change was visible, and
    // the reset took it back.
    EXPECT_TRUE(everything_fresh()) << c.name;
  }
}

// Complements the test above with all changes in force at once, on top of what a real level start
// has written.
TEST_F(GameWideState, ARunThatChangedEverythingResetsToAFreshStart) {
  EXPECT_FALSE(everything_fresh());  // the level start itself set the cat and the ink
  // No reset in between, so the changes pile up and a single reset has to undo them together.
  for (const Change& c : every_static()) c.apply(*game);
  reset_game_state();
  EXPECT_TRUE(everything_fresh());
  // From here on the values are spelled out. everything_fresh() compares with default-constructed
  // states, so it would follow a default that was altered by mistake, while these literals would
  // not.
  EXPECT_FLOAT_EQ(_menu::zmena_decibelov_sound_fx, -4);
  // Comparing the whole vector checks its length too, not just that entry 4, which was set to
  // "110", is back to "000".
  EXPECT_EQ(_menu::pole_hviezdy, std::vector<std::string>(MenuState::kStoredLevels, "000"));
  EXPECT_FALSE(_game::macka);
  EXPECT_FALSE(singleton::playerInstance);
  EXPECT_FLOAT_EQ(DrawLine::fill_amount, 1);
}

}  // namespace
