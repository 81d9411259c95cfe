// The level select on the real game scene: its pages are built at the first opening,
// the buttons gated and starred from the progress, the newest one marked, and the
// buttons, arrows, swipes and slider driven through the real pointer path.
#include <gtest/gtest.h>

#include "assets_without_layout.h"

#include "core/game.h"
#include "core/menu.h"
#include "core/scene_lookup.h"
#include "headless_game.h"
#include "menus/level_select.h"
#include "platform/engine/content_error.h"
#include "platform/engine/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/paged_scroll_view.h"
#include "platform/ui/rect_transform.h"
#include "ui/funny_tween.h"
#include "ui/zmen_kurzor.h"

using namespace mnau;
using namespace mnau::game;
using platform::Node;
using platform::Ref;
using platform::Vec2;

namespace {

// Runs the level select on a headless game with one set of helpers. LevelSelect boots the scene, a
// test then writes its progress into the static fields of _menu, and open() brings the panel in,
// so that the opening works from those values. Progress arrays count from 0, so level 1 is at
// index 0, and pages count from 0 while their node names count from 1. Tests that must catch the
// pages while they are being prepared use HeadlessGame directly, because the waits in LevelSelect
// would run past that moment.
constexpr const char* kPages = "Canvas/levelky/levs/lev_btns";

// Looked up again on each call, since a scene switch destroys the old nodes and a reference kept
// from before it would dangle. It needs a live main camera.
_menu& menu() { return *platform::Camera::main()->node().get_component<_menu>(); }

struct LevelSelect {
  test::HeadlessGame g;

  // Waits past the level's start, when drawing has just been allowed.
  explicit LevelSelect(int level = 0, const std::filesystem::path& assets = MNAU_TEST_ASSETS)
      : g(options(level, assets)) {
    g.until_cat();
    g.seconds(0.5);
  }
  // Static, so that a test can start a HeadlessGame with the same options but without the
  // constructor's waits.
  static test::HeadlessGame::Options options(int level, const std::filesystem::path& assets = MNAU_TEST_ASSETS) {
    test::HeadlessGame::Options o;
    o.level = level;
    o.assets = assets;
    return o;
  }

  // Opens the panel (from the main menu by its button) and waits until it has dropped
  // in and built its pages.
  void open() {
    // Level 0 is the main menu, where the panel has a button to tap. Inside a level the panel is
    // called in directly.
    if (_menu::hrana_levelka == 0) {
      g.seconds(0.5);  // the main menu has come in
      // Its upper half: the developer label lies over the lower half of the button row.
      tap_at(centre(g.get("Canvas/buttons_menu/levels_btn")) + Vec2{0, -40});
    } else {
      menu().levelky_prid();
    }
    g.seconds(0.4);
  }
  platform::PagedScrollView& view() {
    return *g.get("Canvas/levelky/levs").get_component<platform::PagedScrollView>();
  }
  // Builds the path from both numberings: level 12 is on page index 1, which gives page002/lev012.
  Node& button(int level) { return g.get(std::string(kPages) + "/page" + zero_padded(levelky_strany::strana_levelu(level) + 1, 3) + "/lev" + zero_padded(level, 3)); }
  bool playable(int level) { return button(level).get_component<levelka_klik_skript>()->enabled(); }
  // The star is 1 to 3. This reads the star's own flag, so a hidden parent does not change the
  // answer.
  bool star_shown(int level, int star) {
    return button(level).find("hviezdy/hviezda0" + std::to_string(star))->active_self();
  }

  // Maps the element's local origin, not the centre of its rect. The two agree only where the rect
  // is centred on that origin.
  Vec2 centre(Node& n) { return n.get_component<platform::RectTransform>()->local_to_screen({0, 0}); }
  // A press and release on the element, one frame apart, as a finger or the mouse does it.
  void tap(Node& n) { tap_at(centre(n)); }
  // The frame after the release lets the press take effect before the caller checks it; tests
  // expect even a scene switch to have happened when this returns.
  void tap_at(Vec2 p) {
    g.pointer_down_screen(p);
    g.frames(1);
    g.pointer_up_screen(p);
    g.frames(1);
  }
  // Gives page indices in ascending order, so the result can be compared directly with a written
  // list.
  std::vector<int> active_pages() {
    std::vector<int> out;
    Node& pages = g.get(kPages);
    for (size_t i = 0; i < pages.child_count(); ++i)
      if (pages.child(i)->active_self()) out.push_back(static_cast<int>(i));
    return out;
  }
};

// One case: the newest unlocked level, the level being played (0 for the main menu), and the page
// index on which the panel should open.
struct Opening {
  int levelka;
  int hrana_levelka;
  int page;
};

class LevelSelectOpening : public ::testing::TestWithParam<Opening> {};

// The same checks run for each kind of opening. From the main menu the panel opens on the newest
// level's page, and from a level on the page of that level.
TEST_P(LevelSelectOpening, GatesStarsAndMarksTheNewestAndShowsItsPage) {
  const Opening c = GetParam();
  LevelSelect s(c.hrana_levelka);
  // Set before open(), because the opening gates the buttons from this value.
  _menu::levelka = c.levelka;
  _menu::pole_hviezdy[0] = "101";
  s.open();

  // 67 pages of 9 buttons make 603, three more than the 600 levels.
  EXPECT_EQ(s.view().page_count(), 67);
  EXPECT_EQ(s.view().current_page(), c.page);
  EXPECT_EQ(_menu::naposledy_ukazana_strana, c.page);
  ASSERT_EQ(menu().pole_lev_btns.size(), 603u);
  // ASSERT ends the test at the first wrong button, so one broken rule does not print hundreds of
  // failures.
  for (int k = 1; k <= 603; ++k) {
    Node& b = *menu().pole_lev_btns[static_cast<size_t>(k - 1)];
    ASSERT_EQ(b.name(), "lev" + zero_padded(k, 3));
    // Buttons 601 to 603 fill up the last page but are switched off, as no level stands behind
    // them.
    ASSERT_EQ(b.active_self(), k <= 600) << k;
    ASSERT_EQ(b.get_component<levelka_klik_skript>()->enabled(), k <= c.levelka) << k;
    ASSERT_EQ(b.get_component<zmen_kurzor>()->aktivovane, k <= c.levelka) << k;
    ASSERT_EQ(b.find("zamok")->active_self(), k > c.levelka) << k;
    ASSERT_EQ(b.find("hviezdy")->active_self(), k <= c.levelka) << k;
    // Only the newest button may carry the tween. One on any other button would mark the wrong
    // level.
    ASSERT_EQ(b.get_component<funny_tween>() != nullptr, k == c.levelka) << k;
  }
  EXPECT_EQ(s.button(7).find("txt")->get_component<platform::Label>()->text(), "7");

  // "101": the first and third stars, not the second.
  EXPECT_TRUE(s.star_shown(1, 1));
  EXPECT_FALSE(s.star_shown(1, 2));
  EXPECT_TRUE(s.star_shown(1, 3));

  // The newest button's marker sits on its page just before it, and the button wiggles.
  Node& newest = s.button(c.levelka);
  EXPECT_EQ(newest.find("trojuholnik"), nullptr);
  Node* page = newest.parent();
  // The marker must already be there: for a first child the index would be -1, which the cast
  // turns into a huge number.
  Node* marker = page->child(static_cast<size_t>(newest.sibling_index() - 1));
  EXPECT_EQ(marker->name(), "trojuholnik");
  EXPECT_TRUE(marker->active_in_hierarchy());
  EXPECT_EQ(newest.get_component<funny_tween>()->typ_animacie, 3);

  std::vector<int> expected;
  // The shown page and its neighbours are active, cut off at both ends: page 0 gives 0 and 1, page
  // 5 gives 4 to 6, page 66 gives 65 and 66.
  for (int p = std::max(0, c.page - 1); p <= std::min(66, c.page + 1); ++p) expected.push_back(p);
  EXPECT_EQ(s.active_pages(), expected);
  EXPECT_TRUE(s.g.get("Canvas/levelky/levs").active_self());
  EXPECT_FALSE(s.g.get("Canvas/levelky/loading").active_self());
  EXPECT_TRUE(s.g.get("Canvas/levelky/slider01").active_self());
  EXPECT_TRUE(_game::kreslenie_pozastavene);
  EXPECT_TRUE(_menu::levelky_ukazane);
}

// With 9 levels to a page, level 10 is on page (10 - 1) / 9 = 1 and level 600 on page 66. In the
// last case level 50 is played, so page 5 opens although the newest level, 60, is on page 6. As a
// neighbour, page 6 is still active, so the marker check holds there too.
INSTANTIATE_TEST_SUITE_P(Progress, LevelSelectOpening,
                         ::testing::Values(Opening{1, 0, 0}, Opening{10, 0, 1}, Opening{600, 0, 66},
                                           Opening{60, 50, 5}),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names; the last case becomes levelka60_playing50.
                           return "levelka" + std::to_string(info.param.levelka) + "_playing" +
                                  std::to_string(info.param.hrana_levelka);
                         });

TEST(LevelSelect, TotalsAndThumbnailsOfTheShownPage) {
  // Declared before the game so that it is destroyed after it, since the game reads its assets
  // from this path.
  test::AssetsWithoutLayout assets(199);
  LevelSelect s(0, assets.path());
  _menu::levelka = 12;
  _menu::peniaze = 35;
  _menu::pole_score[0] = 120;
  _menu::pole_score[1] = 200;
  _menu::pole_hviezdy[0] = "110";
  _menu::pole_hviezdy[1] = "111";
  s.open();
  // The sum of the two scores set above, 120 + 200.
  EXPECT_EQ(s.g.get("Canvas/levelky/total_score").get_component<platform::Label>()->text(), "score 320");
  // "110" counts two stars and "111" three, which makes 5, out of 600 levels with 3 stars each.
  EXPECT_EQ(s.g.get("Canvas/levelky/total_stars").get_component<platform::Label>()->text(), "<sprite=7>5/1800");
  EXPECT_EQ(s.g.get("Canvas/levelky/total_money").get_component<platform::Label>()->text(), "<sprite=4>35<sprite=0>");

  // Page 1 (levels 10-18) is shown; page 0 holds the layouts that exist today.
  auto thumbnail = [&](int level) {
    return s.button(level).find("obr_masked/obr_x")->get_component<platform::Image>()->sprite;
  };
  EXPECT_EQ(thumbnail(10), "resources/urovne/010.png");
  // Page 0 is already active as a neighbour of page 1, yet its pictures are empty: loading follows
  // the page being shown, not the page being active.
  EXPECT_EQ(thumbnail(1), "");   // not shown yet: not loaded
  // No frame runs between this call and the checks, so the pictures must be set within SetPage
  // itself.
  s.view().SetPage(0, false);
  EXPECT_EQ(thumbnail(1), "resources/urovne/001.png");
  EXPECT_EQ(thumbnail(7), "resources/urovne/007.png");
  EXPECT_EQ(thumbnail(6), "resources/urovne/006.png");
  EXPECT_EQ(thumbnail(9), "resources/urovne/009.png");
  s.view().SetPage(levelky_strany::strana_levelu(199), false);
  EXPECT_EQ(thumbnail(199), "");  // no layout 199 here: left empty
  // Checks only the name mapping, which gives the path without the resources folder and the
  // extension.
  EXPECT_EQ(obrazok_tlacidla("lev207"), "urovne/207");
}

TEST(LevelSelect, ArrowsSwipesAndTheSliderTurnPages) {
  LevelSelect s;
  _menu::levelka = 100;
  _menu::hrana_levelka = 0;
  s.open();
  // Level 100 is on page (100 - 1) / 9 = 11.
  ASSERT_EQ(s.view().current_page(), 11);

  s.tap(s.g.get("Canvas/levelky/levs/sipka_vpravo"));
  // The page number changes with the tap, while the active pages are checked only after half a
  // second, when the turn has had time to finish.
  EXPECT_EQ(s.view().current_page(), 12);
  s.g.seconds(0.5);
  EXPECT_EQ(s.active_pages(), (std::vector<int>{11, 12, 13}));
  s.tap(s.g.get("Canvas/levelky/levs/sipka_vlavo"));
  // The second tap comes without a wait, so it must count even right after the first: 12, 11, 10.
  s.tap(s.g.get("Canvas/levelky/levs/sipka_vlavo"));
  EXPECT_EQ(s.view().current_page(), 10);
  EXPECT_EQ(_menu::naposledy_ukazana_strana, 10);
  s.g.seconds(0.5);

  // A swipe to the left over the buttons turns to the next page and presses none.
  const int before = _menu::hrana_levelka;
  // Level 95 is on the shown page 10 and is unlocked, so a swipe mistaken for a click would start
  // it.
  Vec2 from = s.centre(s.button(95));
  s.g.pointer_down_screen(from);
  s.g.frames(1);
  // Moves 40 units a frame up to 400, so the view sees a drag in steps and not one jump.
  for (int i = 1; i <= 10; ++i) {
    s.g.pointer_move_screen(from + Vec2{-40.0f * static_cast<float>(i), 0});
    s.g.frames(1);
  }
  s.g.pointer_up_screen(from + Vec2{-400, 0});
  s.g.frames(1);
  EXPECT_EQ(s.view().current_page(), 11);
  EXPECT_EQ(_menu::hrana_levelka, before);
  // The preloaded scene is still held back, which shows that no button was pressed.
  EXPECT_FALSE(menu().asyncLoad->allow_activation);
  s.g.seconds(0.5);

  // The slider's far right end is the last page, and the arrows follow it.
  Node& track = s.g.get("Canvas/levelky/slider01/posuv");
  auto* rt = track.get_component<platform::RectTransform>();
  // One unit inside the right edge, so that the point still falls on the track.
  Vec2 right_end = rt->local_to_screen({rt->rect().min.x + rt->rect().size.x - 1, 0});
  s.g.pointer_down_screen(right_end);
  s.g.frames(1);
  s.g.pointer_up_screen(right_end);
  s.g.frames(1);
  EXPECT_EQ(s.view().current_page(), 66);
  EXPECT_FALSE(s.g.get("Canvas/levelky/levs/sipka_vpravo").active_self());
  EXPECT_TRUE(s.g.get("Canvas/levelky/levs/sipka_vlavo").active_self());
  // The last page has no right neighbour, so only two pages stay active.
  EXPECT_EQ(s.active_pages(), (std::vector<int>{65, 66}));
}

TEST(LevelSelect, ALockedButtonDoesNothing) {
  LevelSelect s;
  _menu::levelka = 10;
  s.open();
  // Level 11 shares page 1 with level 10, so the locked button is on the shown page and the tap
  // lands on it.
  s.tap(s.button(11));
  s.g.frames(2);
  EXPECT_EQ(_menu::hrana_levelka, 0);
  EXPECT_FALSE(menu().asyncLoad->allow_activation);
  EXPECT_NE(s.g.find("Canvas/levelky/levs"), nullptr) << "the scene must stay";
}

TEST(LevelSelect, AButtonPlaysItsLevelThroughTheSceneSwitch) {
  LevelSelect s;
  _menu::levelka = 60;
  s.open();
  // The panel opened on page 6, where level 60 is. Level 50 is on page 5, so that page must be
  // shown before its button can be tapped.
  s.view().SetPage(levelky_strany::strana_levelu(50), false);
  s.g.frames(1);
  // A Ref reads as false once its node is destroyed, which is how the test sees that the old scene
  // is gone.
  Ref<Node> old_panel = &s.g.get("Canvas/levelky");
  // Cleared so that until_cat() below waits for the fresh scene's cat and does not stop at the old
  // one.
  _game::macka = nullptr;
  s.tap(s.button(50));
  EXPECT_FALSE(old_panel) << "the preloaded scene did not replace this one";
  EXPECT_EQ(_menu::hrana_levelka, 50);
  s.g.until_cat();
  EXPECT_NE(s.g.find("urovne/uroven050"), nullptr);
  EXPECT_TRUE(s.g.get("Canvas/game_ui").active_self());
  EXPECT_FALSE(s.g.get("Canvas/levelky/levs").active_self());
}

TEST(LevelSelect, ButtonOfALayoutNotMadeYetHandsItsLevelToTheSwitch) {
  test::AssetsWithoutLayout assets(199);
  LevelSelect s(0, assets.path());
  _menu::levelka = 199;
  s.open();
  ASSERT_EQ(s.view().current_page(), levelky_strany::strana_levelu(199));
  // Layout 199 is missing here: the fresh scene asks for it and reports it missing.
  try {
    // The missing layout surfaces as an exception through the tap itself, because the switch runs
    // in the frames the tap drives.
    s.tap(s.button(199));
    FAIL() << "the fresh scene should have asked for layout 199";
  } catch (const platform::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("uroven199"), std::string::npos) << e.what();
  }
  // The level and the scene name were set before the load failed, so both still hold the choice
  // after the exception.
  EXPECT_EQ(_menu::hrana_levelka, 199);
  EXPECT_EQ(_menu::scena_po_medziscene, "uroven199");
}

TEST(LevelSelect, PagesStillBeingPreparedAreCompletedInOrderByTheFirstOpening) {
  test::HeadlessGame g(LevelSelect::options(0));
  Node* pages = nullptr;
  for (int i = 0; i < 120; ++i) {
    g.frames(1);
    pages = g.find(kPages);
    // The first page is there before the others, so a second one means that the preparation has
    // begun. The loop stops there to catch it halfway.
    if (pages && pages->child_count() > 1) break;
  }
  ASSERT_NE(pages, nullptr);
  ASSERT_GT(pages->child_count(), 1u) << "the pages were not prepared ahead";
  // Without pages left to build, the call below would have nothing to complete and the test would
  // prove nothing.
  ASSERT_LT(pages->child_count(), 67u) << "all pages in one frame";
  // Runs no frame, so the remaining pages must all be built within this one call.
  menu().nastav_levelky();
  ASSERT_EQ(pages->child_count(), 67u);
  for (size_t i = 0; i < pages->child_count(); ++i)
    EXPECT_EQ(pages->child(i)->name(), "page" + zero_padded(static_cast<int>(i) + 1, 3));
  ASSERT_EQ(menu().pole_lev_btns.size(), 603u);
  EXPECT_EQ(menu().pole_lev_btns[602]->name(), "lev603");
}

TEST(LevelSelect, AButtonWithoutItsNumberIsAContentErrorNamingItsFile) {
  // Broken before the pages are prepared: the preparation or the opening, whichever
  // names the button first, reports it.
  test::HeadlessGame g(LevelSelect::options(0));
  g.frames(1);  // the scene is live
  g.get(std::string(kPages) + "/page001/lev003/txt").destroy();
  try {
    g.frames(120);
    menu().nastav_levelky();
    FAIL() << "a button without its number label was accepted";
  } catch (const platform::ContentError& e) {
    const std::string m = e.what();
    // The message must lead to the broken content: the panel's name as well as the path of the
    // lost label.
    EXPECT_NE(m.find("levelky"), std::string::npos) << m;
    EXPECT_NE(m.find("lev003/txt"), std::string::npos) << m;
  }
}

// The buttons are named, gated and starred a few pages a frame before the first opening;
// progress made after that (a win, a purchase) still shows when the panel opens.
TEST(LevelSelect, ButtonsPreparedAheadShowTheProgressOfTheOpening) {
  test::HeadlessGame g(LevelSelect::options(0));
  priprava_stran* priprava = nullptr;
  // The preparing component switches itself off when it is done. The loop therefore runs until it
  // exists and is disabled, for at most 240 frames.
  for (int i = 0; i < 240 && !(priprava && !priprava->enabled()); ++i) {
    g.frames(1);
    Node* panel = g.find("Canvas/levelky");
    priprava = panel ? panel->get_component<priprava_stran>() : nullptr;
  }
  ASSERT_TRUE(priprava && !priprava->enabled()) << "the pages were not prepared ahead";
  Node& early = g.get(std::string(kPages) + "/page002/lev012");
  EXPECT_FALSE(early.get_component<levelka_klik_skript>()->enabled());
  EXPECT_TRUE(early.find("zamok")->active_self());
  EXPECT_FALSE(g.get(std::string(kPages) + "/page067/lev603").active_self());

  _menu::levelka = 12;
  // Index 3 is level 4 and index 11 is level 12.
  _menu::pole_hviezdy[3] = "110";
  _menu::pole_hviezdy[11] = "000";
  menu().nastav_levelky();
  ASSERT_EQ(menu().pole_lev_btns.size(), 603u);
  // Picks both sides of the new limit: 1 and 4 lie below it, 12 is the newest level, and 13 is the
  // first locked one.
  for (int k : {1, 4, 12, 13}) {
    Node& b = *menu().pole_lev_btns[static_cast<size_t>(k - 1)];
    EXPECT_EQ(b.get_component<levelka_klik_skript>()->enabled(), k <= 12) << k;
    EXPECT_EQ(b.find("zamok")->active_self(), k > 12) << k;
    EXPECT_EQ(b.find("hviezdy")->active_self(), k <= 12) << k;
  }
  Node& stars = *menu().pole_lev_btns[3]->find("hviezdy");
  EXPECT_TRUE(stars.find("hviezda01")->active_self());
  EXPECT_TRUE(stars.find("hviezda02")->active_self());
  EXPECT_FALSE(stars.find("hviezda03")->active_self());
  EXPECT_FALSE(menu().pole_lev_btns[11]->find("hviezdy/hviezda01")->active_self());
  EXPECT_NE(menu().pole_lev_btns[11]->get_component<funny_tween>(), nullptr);
  EXPECT_EQ(menu().pole_lev_btns[0]->get_component<funny_tween>(), nullptr);
}

TEST(LevelSelect, ClosingInTheMenuBringsTheMainMenuBack) {
  LevelSelect s;
  s.open();
  Node& play = s.g.get("Canvas/main_menu/play_btn");
  EXPECT_FLOAT_EQ(play.anchored_position().y, -1300) << "the main menu goes out for the level select";
  s.tap(s.g.get("Canvas/levelky/zavri_btn"));
  s.g.seconds(0.6);
  EXPECT_FALSE(_menu::levelky_ukazane);
  EXPECT_FALSE(_game::kreslenie_pozastavene);
  // The panel's resting place when closed is above the view, and the menu parts are back at the
  // positions they have after launch.
  EXPECT_FLOAT_EQ(s.g.get("Canvas/levelky").anchored_position().y, 2600);
  EXPECT_FLOAT_EQ(play.anchored_position().y, -249);
  EXPECT_FLOAT_EQ(s.g.get("Canvas/buttons_menu").anchored_position().y, -520);
  EXPECT_FALSE(s.g.get("Canvas/game_ui").active_self());
}

TEST(LevelSelect, ClosingInALevelShowsItsInterfaceAndTheSecondOpeningKeepsThePages) {
  LevelSelect s(3);
  _menu::levelka = 5;
  s.open();
  EXPECT_FALSE(s.g.get("Canvas/game_ui").active_self());
  menu().levelky_odid();
  s.g.seconds(0.6);
  EXPECT_TRUE(s.g.get("Canvas/game_ui").active_self());
  EXPECT_FALSE(_game::kreslenie_pozastavene);
  EXPECT_FALSE(_menu::levelky_ukazane);
  EXPECT_FALSE(s.g.get("Canvas/levelky/levs").active_self());

  // Built once per scene: a later opening shows the same pages at once.
  _menu::levelka = 9;
  menu().levelky_prid();
  s.g.frames(1);
  EXPECT_TRUE(s.g.get("Canvas/levelky/levs").active_self());
  s.g.seconds(0.4);
  EXPECT_EQ(s.g.get(kPages).child_count(), 67u);
  EXPECT_EQ(menu().pole_lev_btns.size(), 603u);
  // Level 6 lies between the old limit 5 and the new limit 9. It stays locked, since the second
  // opening in a scene does not gate the buttons again.
  EXPECT_FALSE(s.playable(6));
}

}  // namespace
