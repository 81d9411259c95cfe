// Level play on the real game scene, through the headless host.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/composition.h"
#include "assets_without_layout.h"
#include "audio/play_sound.h"
#include "core/game.h"
#include "core/level_numbers.h"
#include "core/menu.h"
#include "core/moje.h"
#include "headless_game.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/content_error.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

using namespace mnau;
using namespace mnau::game;
using platform::Node;
using platform::Vec2;

namespace {

test::HeadlessGame::Options at_level(int level) {
  test::HeadlessGame::Options o;
  o.level = level;
  return o;
}

TEST(LevelNames, FoldTheThreeBlocksOntoTheTwoHundredLayouts) {
  // Level 0 keeps its own layout. The others wrap after 200: 237 becomes 37, while 400 becomes 200
  // and not 0, the edge where a plain remainder goes wrong.
  const std::pair<int, const char*> cases[] = {{0, "uroven000"},   {1, "uroven001"},   {37, "uroven037"},
                                               {200, "uroven200"}, {201, "uroven001"}, {237, "uroven037"},
                                               {400, "uroven200"}, {401, "uroven001"}, {600, "uroven200"}};
  for (auto [level, name] : cases) EXPECT_EQ(_menu::nazov_sceny_podla_lev(level), name) << level;
}

TEST(LevelNumbers, EachBlockReplaysTheLayoutsWithOneMoreFoodItem) {
  struct Case {
    int level, layout, block;
  };
  // Both edges of each block are listed, because 200 and 201 differ by one level but change layout
  // and block at once.
  const Case cases[] = {{0, 0, 1},   {1, 1, 1},   {200, 200, 1}, {201, 1, 2},
                        {400, 200, 2}, {401, 1, 3}, {600, 200, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(layout_of_level(c.level), c.layout) << c.level;
    EXPECT_EQ(block_of_level(c.level), c.block) << c.level;
    EXPECT_EQ(food_count(c.level), c.block) << c.level;
  }
  EXPECT_EQ(kLevelCount, 3 * kLayoutCount);
  EXPECT_TRUE(may_show_hint(200));
  EXPECT_FALSE(may_show_hint(201));
}

TEST(LevelNames, SelectedItemsAreTheLastDigit) {
  reset_game_state();
  // "132" lists the items owned, and its last digit is the one in use, so 2 is expected and not
  // the highest number.
  _menu::kupene_macky = "132";
  _menu::kupene_ciary = "1";
  EXPECT_EQ(_menu::typ_macky(), 2);
  EXPECT_EQ(_menu::typ_ciary(), 1);
  // Characters that name no item (item numbers run 1-9) are passed over.
  for (auto [owned, selected] : {std::pair{"120", 2}, {"0", 1}, {"", 1}, {"3x", 3}, {"9", 9}}) {
    // Reading goes from the end to the first usable digit: "120" skips the 0 and gives 2, "3x"
    // gives 3, and a string without any gives item 1.
    _menu::kupene_macky = owned;
    EXPECT_EQ(_menu::typ_macky(), selected) << owned;
  }
  reset_game_state();
  EXPECT_EQ(_menu::pole_hviezdy.size(), 700u);
  EXPECT_EQ(_menu::pole_hviezdy[699], "000");
  EXPECT_EQ(_menu::levelka, 1);
}

TEST(LevelLoading, TheCopyUnderUroveneIsNamedAfterItsTemplate) {
  for (int level : {0, 1, 201, 401}) {
    test::HeadlessGame g(at_level(level));
    g.frames(2);
    Node& urovne = g.get("urovne");
    std::string name = _menu::nazov_sceny_podla_lev(level);
    ASSERT_NE(urovne.find(name), nullptr) << level;
    EXPECT_EQ(_menu::akt_uroven(), urovne.find(name));
    int levels = 0;
    // rfind with position 0 tests for a prefix. The filter is needed because other nodes, such as
    // the cat's template, also live under urovne.
    for (Node* c : urovne.children()) levels += c->name().rfind("uroven", 0) == 0;
    EXPECT_EQ(levels, 1) << level;
  }
}

TEST(LevelLoading, AMissingTemplateIsAContentErrorNamingIt) {
  // Level 600 folds onto layout 200, so removing that single template is enough to make it fail.
  test::AssetsWithoutLayout assets(200);
  test::HeadlessGame::Options o = at_level(600);
  o.assets = assets.path();
  try {
    // The scene is loaded while the game is being constructed, so the constructor itself has to
    // stand inside the try.
    test::HeadlessGame g(o);
    FAIL() << "level 600 has no template here";
  } catch (const platform::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("resources/levels/uroven200.json"), std::string::npos) << e.what();
  }
}

TEST(CatPlacement, ComesAfterTwoTenthsOfASecondAndReplacesThePreviousCat) {
  test::HeadlessGame g(at_level(1));
  // Wait for the scene that stays (the first copy reloads for the persistent root).
  g.frames(2);
  const std::string scene_name = g.engine().scenes().active().name();
  // Negative means not placed yet. The loop gives up after 60 frames, and the assertion below then
  // reports it.
  double placed_at = -1;
  for (int i = 0; i < 60 && placed_at < 0; ++i) {
    g.frames(1);
    // Measured from the scene's load and not from the game's start, because the scene is loaded
    // twice before it stays.
    if (_game::macka) placed_at = g.engine().time().time_since_scene_load();
  }
  ASSERT_GT(placed_at, 0);
  EXPECT_GE(placed_at, 0.2 - 1e-6);
  // The timer fires on a frame boundary and the test looks only after the frame, so up to 2.5
  // frames are allowed, about 0.242 s in all.
  EXPECT_LE(placed_at, 0.2 + 2.5 / 60);

  Node* cat = _game::macka.get();
  EXPECT_EQ(cat->name(), "macka1");
  EXPECT_EQ(cat->parent()->name(), "uroven001");
  Node* marker = g.get("urovne/uroven001").find("macka_poloha");
  EXPECT_NEAR(cat->position().x, marker->position().x, 1e-4);
  EXPECT_TRUE(cat->active_self());
  EXPECT_TRUE(_game::kreslenie_dovolene);
  EXPECT_EQ(_game::kruh.get(), cat->find("kruh"));
  EXPECT_FALSE(g.get("urovne/macka_vzor01").active_self());  // the template stays off

  // Keeps hold of the first cat without keeping it alive, so its end can be seen after the
  // replacement.
  platform::Ref<Node> first = cat;
  _game::on_main_camera()->vytvor_macku();
  g.frames(1);
  EXPECT_FALSE(first);
  ASSERT_TRUE(_game::macka);
  // The lookup by name must lead to the new cat; a leftover with the same name could be found in
  // its place.
  EXPECT_EQ(g.get("urovne/uroven001").find("macka1"), _game::macka.get());
  EXPECT_TRUE(g.get("urovne/uroven001").active_self());
}

TEST(HintButton, OnlyLevelsFourToTwoHundredOfferIt) {
  // Both sides of each limit are tried: 3 and 4, 200 and 201. Level 0 passes this test as well,
  // although it is only the menu background.
  for (int level : {1, 2, 3, 201, 400, 401, 600}) EXPECT_FALSE(has_hint_button(level)) << level;
  for (int level : {0, 4, 100, 200}) EXPECT_TRUE(has_hint_button(level)) << level;

  struct Case {
    int level;
    bool button;
    // The bar makes room for the button: it stands at 220 when the button is shown and at 40 when
    // it is not.
    float bar_x;
  };
  for (Case c : {Case{1, false, 40}, Case{3, false, 40}, Case{4, true, 220}, Case{201, false, 40}}) {
    // Without advertising the hint is free, so no video readiness hides the button.
    auto o = at_level(c.level);
    o.no_ads = true;
    test::HeadlessGame g(o);
    g.until_cat();
    g.frames(2);
    EXPECT_EQ(g.get("Canvas/game_ui/hint_btn").active_self(), c.button) << c.level;
    EXPECT_FLOAT_EQ(g.get("Canvas/game_ui/bar").anchored_position().x, c.bar_x) << c.level;
    EXPECT_FALSE(_game::hint->active_self()) << c.level;
  }
}

TEST(HintButton, AutoHintShowsAfterTwoTenthsUpToLevelTwoHundredOnly) {
  {
    test::HeadlessGame g(at_level(5));  // uroven005 asks for the hint by itself
    g.until_cat();
    ASSERT_TRUE(_game::hint);
    // The two waits of 0.15 s stand on either side of the 0.2 s delay: hidden at 0.15, shown at
    // 0.30.
    g.seconds(0.15);
    EXPECT_FALSE(_game::hint->active_self());
    g.seconds(0.15);
    EXPECT_TRUE(_game::hint->active_self());
  }
  {
    // Level 205 uses the same layout as level 5, with the same request for a hint, so only the
    // level number keeps it hidden.
    test::HeadlessGame g(at_level(205));
    g.until_cat();
    g.seconds(1);
    EXPECT_FALSE(_game::hint->active_self());
  }
}

TEST(Failing, ShowsThePanelOnceAndNeverAfterAWin) {
  test::HeadlessGame g(at_level(1));
  g.until_cat();
  auto& audio = platform::AudioSystem::of(g.engine());
  audio.clear_call_log();
  Node& panel = g.get("Canvas/failed");
  _game* game = _game::on_main_camera();
  game->failed_prid();
  // The second call must do nothing. The sound count at the end would be 2 if it started the panel
  // again.
  game->failed_prid();
  EXPECT_TRUE(_game::failed_vybehlo);
  EXPECT_TRUE(_game::kreslenie_pozastavene);
  g.seconds(0.25);
  EXPECT_GT(panel.anchored_position().x, 10);  // sliding in, linear over 0.5 s
  g.seconds(0.3);
  EXPECT_FLOAT_EQ(panel.anchored_position().x, 0);
  int failed_sounds = 0;
  for (const auto& line : audio.call_log()) failed_sounds += line == "play gramec/failed";
  EXPECT_EQ(failed_sounds, 1);
  // Both shop buttons shown: the group sits at 0.
  EXPECT_FLOAT_EQ(g.get("Canvas/failed/buttons").anchored_position().x, 0);
}

TEST(Failing, AWonLevelCannotBeLostAndOnlyTheLineButtonMovesTheGroup) {
  test::HeadlessGame g(at_level(1));
  g.until_cat();
  // The flag is set by hand, so the refusal is shown to depend on it alone and not on the rest of
  // a win.
  _game::well_done_vybehlo = true;
  _game::on_main_camera()->failed_prid();
  EXPECT_FALSE(_game::failed_vybehlo);
  g.seconds(0.6);
  // The panel waits far to the right. After 0.6 s, longer than its 0.5 s slide, it would be at 0
  // if the loss had been accepted.
  EXPECT_GT(g.get("Canvas/failed").anchored_position().x, 1000);

  _game::well_done_vybehlo = false;
  // With the cat button hidden only the line button remains, and the group moves to 85;
  // failed_prid places it at once, so no frame is needed.
  g.get("Canvas/failed/buttons/macka_btn").set_active(false);
  _game::on_main_camera()->failed_prid();
  EXPECT_FLOAT_EQ(g.get("Canvas/failed/buttons").anchored_position().x, 85);
}

TEST(Freezing, StopsTimeAndSilencesTheListener) {
  test::HeadlessGame g(at_level(1));
  _game::zastav_hru();
  EXPECT_FLOAT_EQ(g.engine().time().time_scale(), 0);
  EXPECT_FLOAT_EQ(platform::AudioListener::volume(), 0);
  // Starting the game has to undo both halves of the freeze, or it would go on without sound.
  _game::spusti_hru();
  EXPECT_FLOAT_EQ(g.engine().time().time_scale(), 1);
  EXPECT_FLOAT_EQ(platform::AudioListener::volume(), 1);
}

TEST(Singleton, OneRootSurvivesEveryReload) {
  test::HeadlessGame g(at_level(1));
  g.frames(3);
  for (int i = 0; i < 3; ++i) {
    g.engine().scenes().load("_game9");
    g.frames(2);
  }
  int roots = 0;
  // Both scenes are searched, since a second root could sit in either. A duplicate already marked
  // for destruction may still be listed and is not counted.
  for (auto* scene : {&g.engine().scenes().active(), &g.engine().scenes().persistent()})
    for (Node* r : scene->root_nodes()) roots += r->name() == "Canvas_singleton" && !r->destroy_pending();
  EXPECT_EQ(roots, 1);
  EXPECT_NE(PlaySound::find(), nullptr);
  // The sound player that is found must be the one under the persistent root, not one that a
  // reloaded scene brought along.
  EXPECT_EQ(&PlaySound::find()->node(), g.engine().scenes().persistent().find("Canvas_singleton/gramec"));
}

TEST(Helpers, RandomRangeIncludesBothEnds) {
  test::HeadlessGame g;
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 3000; ++i) {
    // A range of one value must return it, which fails if the upper end is left out.
    EXPECT_EQ(_moje::random_range(1, 1), 1);
    int v = _moje::random_range(0, 2);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 2);
    ++counts[v];
  }
  // Each value is expected about 1000 times with a standard deviation near 26, so a margin of 150
  // is wide enough for chance and still shows a missing end.
  for (int c : counts) EXPECT_NEAR(c, 1000, 150);
}

TEST(Helpers, OnScreenEdgesAndTheOpenTop) {
  test::HeadlessGame g(at_level(1));
  g.until_cat();
  g.frames(1);
  auto* cam = platform::Camera::main();
  Vec2 half = cam->half_extents();
  Vec2 c = cam->node().position().xy();
  Node* probe = g.engine().scenes().active().create_node("probe");
  // The probe stands exactly on the right edge. The edge itself does not count as on screen, and
  // the smallest extra margin brings it in.
  probe->set_position(platform::Vec3(c.x + half.x, c.y, 0));
  EXPECT_FALSE(_moje::on_screen(*probe, 0));
  EXPECT_TRUE(_moje::on_screen(*probe, 0.01f));
  probe->set_position(platform::Vec3(c.x, c.y + 3 * half.y, 0));
  EXPECT_FALSE(_moje::on_screen(*probe, 0));
  EXPECT_TRUE(_moje::on_screen_mimo_top(*probe, 0));
  // Half a unit below the bottom edge: only the top is left open by on_screen_mimo_top, and a
  // margin of 0.6 is enough to reach the probe.
  probe->set_position(platform::Vec3(c.x, c.y - half.y - 0.5f, 0));
  EXPECT_FALSE(_moje::on_screen_mimo_top(*probe, 0));
  EXPECT_TRUE(_moje::on_screen(*probe, 0.6f));
}

TEST(Helpers, SceneNamesRoundingAndColours) {
  test::HeadlessGame g(at_level(1));
  EXPECT_EQ(_moje::levelka_podla_sceny(), 0);  // "_game9"
  EXPECT_EQ(_moje::zaokruhli_na100(150), 200);
  // A tie goes to the even hundred, so 150 and 250 both become 200.
  EXPECT_EQ(_moje::zaokruhli_na100(250), 200);
  EXPECT_EQ(_moje::zaokruhli_na100(149), 100);
  // Two hex digits each for red, green, blue and alpha: ff is 255 and gives 1, 80 is 128 and gives
  // about 0.502.
  platform::Color c = _moje::hex_color("ff800080");
  EXPECT_FLOAT_EQ(c.r, 1);
  EXPECT_NEAR(c.g, 128 / 255.0f, 1e-6);
  EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6);
}

TEST(Helpers, LogIsSilentUntilSwitchedOn) {
  test::HeadlessGame g(at_level(1));
  g.frames(3);
  auto* label = g.get("Canvas_singleton/log_txt").get_component<platform::Label>();
  label->set_text("untouched");
  _moje::log("hidden");
  EXPECT_EQ(label->text(), "untouched");
  _moje::ukaz_log_txt = true;
  // The second argument clears the label first, which is why "untouched" is missing from the text
  // expected below.
  _moje::log("******", true);
  _moje::log("prvy");
  EXPECT_EQ(label->text(), "******\nprvy\n");
  EXPECT_TRUE(g.get("Canvas_singleton/log_txt").active_self());
}

TEST(Helpers, TheDeveloperSwitchTurnsTheLogOnClearedAndOffEmptied) {
  // Static, so an earlier test may have left it on; the switch below flips whatever it finds.
  _moje::ukaz_log_txt = false;
  test::HeadlessGame g(at_level(0));
  g.frames(3);
  Node& log_node = g.get("Canvas_singleton/log_txt");
  auto* label = log_node.get_component<platform::Label>();
  label->set_text("stare");
  // Bound from content as a control's call, like the developer menu binds it.
  Node* control = g.engine().scenes().active().create_node("log_switch", &g.get("Canvas"));
  auto& button = control->add_component<platform::Button>();
  // The handler is given by names, node, component and method, and looked up at the click, so
  // renaming ukaz_logicko in the code alone would break such a binding.
  button.on_click.push_back({"Main Camera", "_menu", "ukaz_logicko", {}});

  button.click();
  EXPECT_TRUE(_moje::ukaz_log_txt);
  EXPECT_EQ(label->text(), "******\n");
  EXPECT_TRUE(log_node.active_self());
  _moje::log("prvy");
  EXPECT_EQ(label->text(), "******\nprvy\n");

  button.click();
  EXPECT_FALSE(_moje::ukaz_log_txt);
  EXPECT_EQ(label->text(), "");
  EXPECT_FALSE(log_node.active_self());
  // A message sent while the log is off is dropped, not kept for the next time it is switched on.
  _moje::log("potichu");
  EXPECT_EQ(label->text(), "");
}

TEST(Helpers, InfoskaKeepsTheFirstCallsTimer) {
  test::HeadlessGame g(at_level(1));
  g.frames(3);
  Node& strip = g.get("Canvas_nakup/infoska");
  auto* text = g.get("Canvas_nakup/infoska/txt").get_component<platform::Label>();
  _moje::infoska("prva");
  g.seconds(0.3);
  EXPECT_FLOAT_EQ(strip.anchored_position().y, 0);
  // The waits add up from the first call: 0.3 + 2.7 = 3 s here, then 3.9, 4.5 and 5.5 s at the
  // later checks.
  g.seconds(2.7);  // 3 s after the first call
  // The new text replaces the old one at once but does not extend the time. With a timer of its
  // own the strip would still be fully shown at 4.5 s.
  _moje::infoska("druha");
  EXPECT_EQ(text->text(), "druha");
  g.seconds(0.9);  // 3.9 s: still shown
  EXPECT_FLOAT_EQ(strip.anchored_position().y, 0);
  g.seconds(0.6);  // the first call's timer slid it out at 4 s
  EXPECT_GT(strip.anchored_position().y, 0);
  g.seconds(1.0);
  // The strip is fully away at y = 200, where the slide that began at 4 s has ended.
  EXPECT_FLOAT_EQ(strip.anchored_position().y, 200);
}

}  // namespace
