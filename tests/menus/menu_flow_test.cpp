// The game from launch: the start-up scene, the main menu and its panels, and every
// move between the menu and the levels, on the real game scene through the pointer.
#include <gtest/gtest.h>

#include <cmath>

#include "app/composition.h"
#include "audio/player_prefs.h"
#include "core/game.h"
#include "core/menu.h"
#include "headless_game.h"
#include "log_lines.h"
#include "menus/hud_fps.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/services/app_services.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/fps_counter.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_input_field.h"

using namespace mnau;
using namespace mnau::game;
using platform::Key;
using platform::Node;
using platform::Ref;
using platform::Vec2;

namespace {

// Plays the game from its start-up scene and moves through menus and levels by taps and keys.
// Launch clears the static game state, starts the game and waits for the main menu; press() taps a
// control, and switch_by() also checks that the scene was replaced and waits for the new one.
// Progress lives in static fields of _menu and _game that outlast a scene, while nodes do not, so
// nodes and components must be looked up again after each switch. What has to outlast a launch
// goes through the key-value store in the data directory.
_menu& menu() { return *platform::Camera::main()->node().get_component<_menu>(); }

// A launch as the player has it: the start-up scene first.
struct Launch {
  explicit Launch(const std::filesystem::path& data_dir = {}) : g(options(data_dir)) {}
  static test::HeadlessGame::Options options(const std::filesystem::path& data_dir) {
    // Runs while the argument for g is being built, so the static state is already cleared when
    // the game is constructed.
    reset_game_state();
    test::HeadlessGame::Options o;
    o.data_dir = data_dir;
    return o;
  }
  // Through the start-up scene into the game scene, until the main menu stands.
  void until_menu() {
    // Waits at most 600 frames, and the ASSERT below then tells a stuck start-up from a slow one.
    // A failed ASSERT leaves only this function, so the calling test still runs on.
    for (int i = 0; i < 600 && g.engine().scenes().active().name() != "_game9"; ++i) g.frames(1);
    ASSERT_EQ(g.engine().scenes().active().name(), "_game9");
    g.until_cat();
    g.seconds(0.7);  // the cover fades, the menu slides in
  }
  test::HeadlessGame g;
};

Vec2 centre_of(Node& n) {
  auto* rect = n.get_component<platform::RectTransform>();
  // Names the node in the failure, where a null pointer would only crash.
  if (!rect) throw std::runtime_error(n.path() + " has no RectTransform");
  // Uses the middle of the rect rather than the local origin, so the tap lands inside elements
  // that are not centred on their origin.
  return rect->local_to_screen(rect->rect().center());
}

// A tap on an interface element through the pointer: down, a frame, up, a frame.
void press(test::HeadlessGame& g, const char* path) {
  // The point is taken once, before the press, so the element should have stopped moving by then.
  Vec2 p = centre_of(g.get(path));
  g.pointer_down_screen(p);
  g.frames(1);
  g.pointer_up_screen(p);
  g.frames(1);
}

// Presses a control that switches scenes and waits for the fresh scene's cat.
void switch_by(test::HeadlessGame& g, const char* path) {
  // Watches the old camera node: the Ref reads as false as soon as the scene holding it is
  // destroyed.
  Ref<Node> old_camera = &platform::Camera::main()->node();
  // Must be cleared before the press. Otherwise until_cat() would find the old scene's cat and
  // return at once.
  _game::macka = nullptr;
  press(g, path);
  EXPECT_FALSE(old_camera) << path << " did not replace the scene";
  g.until_cat();
  g.seconds(0.3);  // the cover is gone
}

float y_of(test::HeadlessGame& g, const char* path) { return g.get(path).anchored_position().y; }
float x_of(test::HeadlessGame& g, const char* path) { return g.get(path).anchored_position().x; }

void win_level_one(test::HeadlessGame& g) {
  g.seconds(0.3);
  // A stroke through three points that solves level 1. If the layout or the physics change, this
  // line may need new points.
  g.drag({{-3.8f, 1.15f}, {-2.8f, 1.0f}, {4.2f, -3.45f}});
  // Gives up after 1200 frames, so an unsolved level fails the test and does not hang it.
  for (int i = 0; i < 60 * 20 && !_game::well_done_vybehlo; ++i) g.frames(1);
  ASSERT_TRUE(_game::well_done_vybehlo) << "level 1's solution did not win";
  g.seconds(3);  // the result screen is in, its buttons popped
}

TEST(MenuFlow, LaunchShowsTheTitleAndTheFillingBarThenTheMainMenu) {
  Launch l;
  auto& g = l.g;
  ASSERT_EQ(g.engine().scenes().active().name(), "preloader");
  g.get("Canvas/titulok");
  g.get("Canvas/macka");
  auto* fill = g.get("Canvas/bar/vypln").get_component<platform::Image>();
  g.seconds(0.5);
  // Taken at 0.5 s and compared with the value at 1.5 s, both within the 2 s of the title. A bar
  // filling evenly over that time would stand at 0.25 and 0.75, well clear of both limits.
  float early = fill->fill_amount();
  g.seconds(1.0);
  EXPECT_GT(early, 0.1f);
  EXPECT_GT(fill->fill_amount(), early + 0.3f);
  EXPECT_EQ(g.engine().scenes().active().name(), "preloader") << "the title shows for 2 s";
  l.until_menu();
  EXPECT_EQ(_menu::hrana_levelka, 0);
  // The main menu runs on a level of its own, number 0.
  EXPECT_NE(g.find("urovne/uroven000"), nullptr);
  EXPECT_FALSE(g.get("Canvas/game_ui").active_self());
  EXPECT_FLOAT_EQ(y_of(g, "Canvas/main_menu/titulok"), 0);
  EXPECT_FLOAT_EQ(y_of(g, "Canvas/main_menu/play_btn"), -249);
  EXPECT_FLOAT_EQ(y_of(g, "Canvas/buttons_menu"), -520);
  EXPECT_FLOAT_EQ(y_of(g, "Canvas/developed"), 7);
  EXPECT_FALSE(g.get("Canvas_zakrytie/zakrytie").active_self());
}

TEST(MenuFlow, PlayWinNextHomeFromAFirstRun) {
  Launch l;
  auto& g = l.g;
  l.until_menu();
  switch_by(g, "Canvas/main_menu/play_btn");
  EXPECT_EQ(_menu::hrana_levelka, 1);
  EXPECT_NE(g.find("urovne/uroven001"), nullptr);
  EXPECT_TRUE(g.get("Canvas/game_ui").active_self());
  EXPECT_FLOAT_EQ(y_of(g, "Canvas/main_menu/play_btn"), -1300) << "the menu stays out in a level";

  win_level_one(g);
  // Winning level 1 unlocks level 2, which the continue button then plays.
  EXPECT_EQ(_menu::levelka, 2);
  switch_by(g, "Canvas/well_done/buttons/continue_btn");
  EXPECT_EQ(_menu::hrana_levelka, 2);
  EXPECT_NE(g.find("urovne/uroven002"), nullptr);

  // The failure panel is called in directly, so the test need not lose the level first.
  _game::on_main_camera()->failed_prid();
  g.seconds(0.6);
  switch_by(g, "Canvas/failed/buttons/home_btn");
  EXPECT_EQ(_menu::hrana_levelka, 0);
  EXPECT_FALSE(g.get("Canvas/game_ui").active_self());
  g.seconds(0.7);
  EXPECT_FLOAT_EQ(y_of(g, "Canvas/main_menu/titulok"), 0);
  // The request to show the home menu is used up by the switch. Left on, it could bring the menu
  // up again later.
  EXPECT_FALSE(_menu::ukaz_home);
  // The next play is the newly opened level.
  switch_by(g, "Canvas/main_menu/play_btn");
  EXPECT_EQ(_menu::hrana_levelka, 2);
}

TEST(MenuFlow, RestartReplaysTheLevelAndLogsHowLongTheSwitchTook) {
  Launch l;
  auto& g = l.g;
  l.until_menu();
  switch_by(g, "Canvas/main_menu/play_btn");
  // The clock belongs to the engine, not to the scene, so this reference stays valid through the
  // switch.
  auto& clock = platform::AppServices::of(g.engine()).clock();
  // A clock that stands still makes the measured time exactly 0, so the log line can be compared
  // word for word.
  clock.set_fixed({2026, 5, 1, 9, 30, 0, 250});
  test::LogLines log;
  Ref<Node> old_level = &g.get("urovne/uroven001");
  switch_by(g, "Canvas/game_ui/restart3_btn");
  EXPECT_FALSE(old_level);
  EXPECT_EQ(_menu::hrana_levelka, 1);
  EXPECT_NE(g.find("urovne/uroven001"), nullptr);
  EXPECT_EQ(_menu::trvanie_prechodu2, 0) << "the fixed clock did not move";
  EXPECT_EQ(log.count("<color=yellow>trvanie_prechodu: 0</color>"), 1);
}

TEST(MenuFlow, EscapeAndPToggleTheOptionsPanel) {
  Launch l;
  auto& g = l.g;
  l.until_menu();
  Node& panel = g.get("Canvas/options_menu");
  EXPECT_FALSE(panel.active_self());
  g.key(Key::escape);
  EXPECT_TRUE(menu().options_menu_prislo);
  EXPECT_TRUE(_game::kreslenie_pozastavene);
  EXPECT_TRUE(panel.active_self());
  g.seconds(1);
  // The slide in is checked to within one unit, while the hidden position further down is compared
  // exactly.
  EXPECT_NEAR(x_of(g, "Canvas/options_menu"), 0, 1);
  EXPECT_NEAR(g.get("Canvas/options_menu/options_pozadie").get_component<platform::Image>()->color().a, 0.5f, 1e-3);
  g.key(Key::escape);
  EXPECT_FALSE(menu().options_menu_prislo);
  EXPECT_FALSE(_game::kreslenie_pozastavene);
  g.seconds(0.4);
  EXPECT_FLOAT_EQ(x_of(g, "Canvas/options_menu"), -1600);
  EXPECT_FALSE(panel.active_self()) << "a panel that is out is hidden";
  g.key(Key::p);
  EXPECT_TRUE(menu().options_menu_prislo);
}

TEST(MenuFlow, SpacePlaysOnlyWhileTheLevelSelectIsShown) {
  Launch l;
  auto& g = l.g;
  l.until_menu();
  Ref<Node> camera = &platform::Camera::main()->node();
  // Pressed first with the level select closed, to show that the key depends on levelky_ukazane
  // and not on the menu being there.
  g.key(Key::space);
  g.frames(2);
  EXPECT_TRUE(camera) << "Space on the main menu alone does nothing";
  EXPECT_EQ(_menu::hrana_levelka, 0);
  // Only the flag is set and the panel stays closed, as the flag alone decides what Space does.
  _menu::levelky_ukazane = true;
  _menu::levelka = 5;
  _game::macka = nullptr;
  g.key(Key::space);
  EXPECT_FALSE(camera);
  g.until_cat();
  // Space starts the newest unlocked level, here 5.
  EXPECT_EQ(_menu::hrana_levelka, 5);
}

TEST(MenuFlow, OptionsAndHowToPlayHandOverAndKeepDrawingSuspendedAfterAWin) {
  Launch l;
  auto& g = l.g;
  l.until_menu();
  press(g, "Canvas/buttons_menu/how_btn");
  EXPECT_TRUE(_game::kreslenie_pozastavene);
  g.seconds(1);
  EXPECT_NEAR(x_of(g, "Canvas/how_menu"), 0, 1);
  // Called while how-to-play is still in, so one call has to send that panel out and bring the
  // options in.
  menu().options_menu_prid();
  EXPECT_TRUE(_game::kreslenie_pozastavene) << "how-to-play went out first, options keeps drawing off";
  g.seconds(1);
  EXPECT_FLOAT_EQ(x_of(g, "Canvas/how_menu"), -3200);
  EXPECT_FALSE(g.get("Canvas/how_menu").active_self());
  // Set by hand in place of a real win. Without it, closing the options would allow drawing again,
  // as the Escape test shows.
  _game::well_done_vybehlo = true;
  press(g, "Canvas/options_menu/zavri_btn");
  EXPECT_FALSE(menu().options_menu_prislo);
  EXPECT_TRUE(_game::kreslenie_pozastavene) << "a won level keeps drawing suspended";
}

TEST(MenuFlow, TheButtonRowCentresTheShownButtons) {
  Launch l;
  auto& g = l.g;
  l.until_menu();
  struct Case {
    bool ciara, macka;
    float x;
  };
  // All four combinations of the two buttons. Only the line shop on its own moves the row, by 85;
  // with both, with neither or with the cat shop alone it stays at 0.
  for (Case c : {Case{false, false, 0}, Case{true, false, 85}, Case{true, true, 0}, Case{false, true, 0}}) {
    g.get("Canvas/buttons_menu/ciara_btn").set_active(c.ciara);
    g.get("Canvas/buttons_menu/macka_btn").set_active(c.macka);
    // No frame follows, so the row must take its new position within the call.
    menu().menu_prid();
    EXPECT_FLOAT_EQ(x_of(g, "Canvas/buttons_menu"), c.x) << "line shop " << c.ciara << ", cat shop " << c.macka;
  }
}

// Opens the developer panel with five taps on the credit line.
void open_developer_panel(test::HeadlessGame& g) {
  for (int i = 0; i < 5; ++i) press(g, "Canvas/developed");
  g.seconds(1);
}

// In a level the credit line is out of view; the developer panel opens the same way.
void open_developer_panel_in_level(test::HeadlessGame& g) {
  for (int i = 0; i < 5; ++i) menu().cheat_click();
  g.seconds(1);
}

void type_level(test::HeadlessGame& g, const std::string& text) {
  press(g, "Canvas/cheat_menu/cislo_lev");
  auto* field = g.get("Canvas/cheat_menu/cislo_lev").get_component<platform::TextInputField>();
  // Typing reaches only a focused field, so a missed tap is reported here and not as a wrong level
  // later.
  ASSERT_TRUE(field->focused());
  // Clears what an earlier round left, since a test may type several texts in turn into the same
  // field.
  field->set_text("");
  field->type_text(text);
}

TEST(MenuFlow, FiveTapsOpenTheDeveloperPanelEveryTime) {
  Launch l;
  auto& g = l.g;
  l.until_menu();
  Node& panel = g.get("Canvas/cheat_menu");
  for (int i = 0; i < 4; ++i) press(g, "Canvas/developed");
  g.seconds(1);
  EXPECT_FALSE(panel.active_self()) << "four taps do nothing";
  // The fifth tap comes a second after the fourth and still counts, so the count survives a pause
  // of that length.
  press(g, "Canvas/developed");
  g.seconds(1);
  EXPECT_TRUE(panel.active_self());
  EXPECT_NEAR(x_of(g, "Canvas/cheat_menu"), 0, 1e-3);
  press(g, "Canvas/cheat_menu/zavri_btn");
  g.seconds(0.5);
  EXPECT_FALSE(panel.active_self());
  EXPECT_FLOAT_EQ(x_of(g, "Canvas/cheat_menu"), -1600);
  // Needs five taps again, so the count must have started over after the first opening.
  open_developer_panel(g);
  EXPECT_TRUE(panel.active_self()) << "five more taps open it again";
}

TEST(MenuFlow, TheDeveloperLevelJumpPlaysAndUnlocksTheLevel) {
  Launch l;
  auto& g = l.g;
  l.until_menu();
  open_developer_panel(g);
  type_level(g, "207");
  switch_by(g, "Canvas/cheat_menu/ok_btn");
  EXPECT_EQ(_menu::levelka, 207);
  EXPECT_EQ(_menu::hrana_levelka, 207);
  // Level 207 is played on layout 007, so the level number and the layout number are not the same
  // thing here.
  EXPECT_NE(g.find("urovne/uroven007"), nullptr);
  EXPECT_EQ(platform::key_value_store(g.engine()).get_int("levelka"), 207);
  // Below the highest unlocked level too: the jump sets it.
  open_developer_panel_in_level(g);
  type_level(g, "3");
  switch_by(g, "Canvas/cheat_menu/ok_btn");
  // The jump lowers the newest level from 207 to 3; it does not keep the higher of the two.
  EXPECT_EQ(_menu::levelka, 3);
  EXPECT_NE(g.find("urovne/uroven003"), nullptr);
}

TEST(MenuFlow, TheDeveloperLevelJumpRefusesWhatIsNotALevel) {
  Launch l;
  auto& g = l.g;
  l.until_menu();
  open_developer_panel(g);
  Ref<Node> camera = &platform::Camera::main()->node();
  auto& store = platform::key_value_store(g.engine());
  // 0 and 601 lie just outside the range 1 to 600. "12x" and "3.5" begin with a valid number, so a
  // parser that stops at the first bad character would wrongly take them as 12 and 3.
  for (const char* text : {"abc", "0", "601", "", "-3", "12x", "3.5"}) {
    type_level(g, text);
    press(g, "Canvas/cheat_menu/ok_btn");
    g.frames(2);
    EXPECT_TRUE(camera) << "\"" << text << "\" started a level";
    EXPECT_EQ(_menu::levelka, 1) << text;
    EXPECT_EQ(_menu::hrana_levelka, 0) << text;
    EXPECT_EQ(store.get_int("levelka"), 1) << text;
    auto* strip = g.get("Canvas_nakup/infoska/txt").get_component<platform::Label>();
    // The strip quotes the text as typed, so the empty input shows as a pair of quotes.
    EXPECT_EQ(strip->text(), "\"" + std::string(text) + "\" is not a level (1 - 600)");
  }
}

TEST(MenuFlow, TheFrameRateReadOutStaysOnAcrossSceneLoads) {
  Launch l;
  auto& g = l.g;
  l.until_menu();
  // Finds the counter on the current main camera each time, because the scene switch below
  // replaces the camera that held the first one.
  auto fps = [] { return platform::Camera::main()->node().get_component<platform::FpsCounter>(); };
  EXPECT_FALSE(fps()->enabled());
  open_developer_panel(g);
  press(g, "Canvas/cheat_menu/fps_btn");
  EXPECT_TRUE(fps()->enabled());
  // The static flag is what carries the choice over to the next scene, as the component itself is
  // lost with the old one.
  EXPECT_TRUE(hud_fps::ukaz_hudfps);
  press(g, "Canvas/cheat_menu/zavri_btn");
  g.seconds(0.5);
  switch_by(g, "Canvas/main_menu/play_btn");
  EXPECT_TRUE(fps()->enabled()) << "the fresh scene turns it on again";
}

TEST(MenuFlow, TheOptionsTogglesStoreAndApplyTheSoundSwitches) {
  // Outlives both launches, so that the second one finds what the first one stored.
  test::TempDir dir;
  {
    Launch l(dir.path());
    auto& g = l.g;
    l.until_menu();
    auto& store = platform::key_value_store(g.engine());
    auto& mixer = platform::AudioSystem::of(g.engine()).mixer();
    // The fallback 99 tells a stored 0 from a missing key, which a fallback of 0 would hide.
    EXPECT_EQ(store.get_int("music_volume", 99), 0) << "a first run stores sound on";
    EXPECT_FLOAT_EQ(mixer.level_db(platform::AudioGroup::music), 0);
    EXPECT_FLOAT_EQ(mixer.level_db(platform::AudioGroup::sound_fx), -4);
    g.key(Key::escape);
    g.seconds(1);
    press(g, "Canvas/options_menu/music_toggle");
    press(g, "Canvas/options_menu/sound_fx_toggle");
    EXPECT_EQ(store.get_int("music_volume"), -80);
    EXPECT_EQ(store.get_int("sound_fx_volume"), -80);
    EXPECT_FLOAT_EQ(mixer.level_db(platform::AudioGroup::music), -80);
    // The stored value is added to the group's base level of -4 dB, so -80 gives -84. Music has a
    // base of 0 and lands on -80.
    EXPECT_FLOAT_EQ(mixer.level_db(platform::AudioGroup::sound_fx), -84);
    EXPECT_EQ(g.get("Canvas/options_menu/music_toggle").get_component<platform::Image>()->sprite,
              "art/ui/button_music_off.svg");
    press(g, "Canvas/options_menu/sound_fx_toggle");
    EXPECT_EQ(store.get_int("sound_fx_volume"), 0);
    EXPECT_FLOAT_EQ(mixer.level_db(platform::AudioGroup::sound_fx), -4);
  }
  // The next launch applies what was stored.
  Launch l(dir.path());
  l.until_menu();
  auto& mixer = platform::AudioSystem::of(l.g.engine()).mixer();
  // Music was left off and the effects were switched on again, so one stored value of each kind is
  // checked.
  EXPECT_FLOAT_EQ(mixer.level_db(platform::AudioGroup::music), -80);
  EXPECT_FLOAT_EQ(mixer.level_db(platform::AudioGroup::sound_fx), -4);
  EXPECT_EQ(l.g.get("Canvas/options_menu/music_toggle").get_component<platform::Image>()->sprite,
            "art/ui/button_music_off.svg");
}

}  // namespace
