// The advertising wrapper in the running game scene over the fake service: who sees a
// banner, when an interstitial may come, and what a rewarded video gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/ogury_skript.h"
#include "core/game.h"
#include "core/menu.h"
#include "headless_game.h"
#include "saved_levelka.h"
#include "platform/render/camera.h"
#include "platform/services/fake_ad_service.h"
#include "platform/store/key_value_store.h"

using namespace mnau;
using namespace mnau::game;
using platform::AdKind;
using platform::FakeAdService;

namespace {

// Each test starts a headless game over the fake service, calls the static functions of
// ogury_skript, plays the viewer through the fake, and counts the recorded calls, which are
// strings matched whole with their arguments. user_watches_to_end and user_closes_early end an
// advertisement, and frames must run after them before the game's reaction is checked.
// cas_interstitial is static, so a test that depends on the pause sets it first. clear_calls drops
// the calls made during start-up where only the later ones matter.
int count(const FakeAdService& ads, const std::string& call) {
  return static_cast<int>(std::count(ads.calls().begin(), ads.calls().end(), call));
}

using test::save_levelka;

// The game scene at `level` over the fake service, every load succeeding at once.
struct AdGame {
  test::TempDir dir;
  // Built late, because save_levelka must first have run its own game on dir. Declared after dir,
  // so the game is destroyed before its data folder.
  std::unique_ptr<test::HeadlessGame> g;

  AdGame(int level, int levelka) {
    save_levelka(dir.path(), levelka);
    test::HeadlessGame::Options o;
    o.level = level;
    o.data_dir = dir.path();
    o.fake_ads = true;
    g = std::make_unique<test::HeadlessGame>(o);
    // Set before until_cat, so that loads asked for while the scene comes up already succeed.
    ads().loads_succeed_at_once = true;
    g->until_cat();
    g->frames(2);  // the first events are delivered
  }
  FakeAdService& ads() { return g->fake_ads(); }
};

TEST(Ads, TheServiceIsInitialisedOnceWithTheKeyFromTheSettings) {
  AdGame a(4, 4);
  const auto& calls = a.ads().calls();
  ASSERT_FALSE(calls.empty());
  // front() checks the order too: the key has to reach the service before any other call.
  EXPECT_EQ(calls.front(), "set_app_key mnau-local-ads-key");
  EXPECT_EQ(count(a.ads(), "ask_for_consent"), 1);
  EXPECT_EQ(count(a.ads(), "init_interstitials"), 1);
  EXPECT_TRUE(ogury_skript::inicializovane);
  EXPECT_TRUE(a.ads().rewarded_is_ready());
  // Asking for advertisements again must not repeat the initialisation, so the count of the key
  // call stays at 1.
  ogury_skript::ukaz_banner();
  ogury_skript::ukaz_interstitial();
  EXPECT_EQ(count(a.ads(), "set_app_key mnau-local-ads-key"), 1);
}

TEST(Ads, TheBannerShowsInLevelsFromLevelka4AndNeverInTheMenu) {
  struct Case {
    int levelka, level;
    bool banner;
  } cases[] = {{3, 1, false}, {3, 3, false}, {3, 0, false}, {4, 1, true}, {4, 4, true},
               {4, 50, true}, {4, 0, false}, {30, 0, false}};
  // The saved levelka decides, not the level played: levelka 3 on level 3 has no banner, levelka 4
  // on level 1 has one. Level 0 is the menu and stays without one even at levelka 30.
  for (const Case& c : cases) {
    AdGame a(c.level, c.levelka);
    EXPECT_EQ(a.ads().banner_is_shown(), c.banner) << "levelka " << c.levelka << ", level " << c.level;
    if (c.level == 0) {
      // A banner shown and hidden again would pass the check above, so the menu must not have
      // asked for one at all.
      EXPECT_EQ(count(a.ads(), "show_banner automatic bottom"), 0) << "levelka " << c.levelka;
      EXPECT_GE(count(a.ads(), "hide_banner"), 1) << "levelka " << c.levelka;
    }
  }
}

// The limit is inclusive: a pause of 29.9 is refused and 30 is enough. Levelka 6 is refused even
// after 1000 seconds, and without a loaded interstitial the other two conditions do not help.
TEST(Ads, AnInterstitialNeedsLevelka7AndThirtySecondsSinceTheLast) {
  struct Case {
    int levelka;
    float pause;
    bool ready, shown;
  } cases[] = {{6, 1000, true, false}, {7, 29.9f, true, false}, {7, 30, true, true}, {7, 30, false, false},
               {600, 45, true, true}};
  for (const Case& c : cases) {
    AdGame a(1, c.levelka);
    if (!c.ready) {
      a.ads().show_interstitial();  // used up; the next one loads only after it closes
      // Switched off before the viewing ends, since the load that follows the closing would
      // otherwise succeed at once.
      a.ads().loads_succeed_at_once = false;
      a.ads().user_watches_to_end();
      a.g->frames(1);
    }
    // Set after the frame above, because the closing restarts this clock and would overwrite the
    // case's value.
    ogury_skript::cas_interstitial = c.pause;
    a.ads().clear_calls();
    ogury_skript::ukaz_interstitial();
    EXPECT_EQ(count(a.ads(), "show_interstitial"), c.shown ? 1 : 0)
        << "levelka " << c.levelka << ", pause " << c.pause << ", ready " << c.ready;
  }
}

TEST(Ads, ThePauseIsCountedInGameFramesFromTheLastInterstitialClosing) {
  AdGame a(1, 7);
  ogury_skript::cas_interstitial = 30;
  ogury_skript::ukaz_interstitial();
  a.ads().user_watches_to_end();
  a.g->frames(1);  // "hidden" restarts the clock
  a.ads().clear_calls();
  // 29.8 s after the closing is still refused; 0.25 s more makes about 30.05 s, just past the
  // limit of 30.
  a.g->seconds(29.8);
  ogury_skript::ukaz_interstitial();
  EXPECT_EQ(count(a.ads(), "show_interstitial"), 0) << ogury_skript::cas_interstitial;
  a.g->seconds(0.25);
  ogury_skript::ukaz_interstitial();
  EXPECT_EQ(count(a.ads(), "show_interstitial"), 1) << ogury_skript::cas_interstitial;
}

TEST(Ads, ARewardedVideoClosedEarlyGivesNoHintFetchesAnotherAndRestartsThePause) {
  AdGame a(4, 4);
  ASSERT_TRUE(_game::hint);
  ogury_skript::cas_interstitial = 100;
  a.ads().clear_calls();
  ogury_skript::ukaz_rewarded("hint");
  EXPECT_EQ(count(a.ads(), "show_rewarded"), 1);
  // No frame has run since the call, so the pause restarts with the showing itself.
  EXPECT_EQ(ogury_skript::cas_interstitial, 0);
  a.g->seconds(5);
  a.ads().user_closes_early();
  a.g->seconds(1);
  EXPECT_FALSE(_game::hint->active_self()) << "a video closed early earned a hint";
  EXPECT_EQ(count(a.ads(), "fetch_rewarded"), 1);
  // A clock running on from the showing would read about 6 by now; below 1.1 leaves only the
  // second since the closing.
  EXPECT_LT(ogury_skript::cas_interstitial, 1.1f);
  EXPECT_TRUE(a.ads().rewarded_is_ready());
}

TEST(Ads, ARewardedVideoWatchedToTheEndRevealsTheHint) {
  AdGame a(4, 4);
  ogury_skript::ukaz_rewarded("hint");
  a.g->seconds(5);
  a.ads().user_watches_to_end();
  a.g->seconds(1);
  EXPECT_TRUE(_game::hint->active_self());
  EXPECT_LT(ogury_skript::cas_interstitial, 1.1f);
}

TEST(Ads, NoVideoReadyShowsNothingAndGivesNothing) {
  AdGame a(4, 4);
  // Only later loads fail; the video loaded at the start is still there to be used up by the next
  // call.
  a.ads().loads_succeed_at_once = false;
  ogury_skript::ukaz_rewarded("hint");  // uses the ready one up
  a.ads().user_closes_early();
  a.g->frames(2);
  ASSERT_FALSE(a.ads().rewarded_is_ready());
  a.ads().clear_calls();
  ogury_skript::ukaz_rewarded("hint");
  a.g->seconds(1);
  EXPECT_EQ(count(a.ads(), "show_rewarded"), 0);
  EXPECT_FALSE(_game::hint->active_self());
}

TEST(Ads, WithAdvertisingOffNothingIsAskedOfTheServiceAndTheHintIsFree) {
  test::HeadlessGame::Options o;
  o.level = 4;
  o.fake_ads = true;
  o.no_ads = true;
  test::HeadlessGame g(o);
  g.until_cat();
  EXPECT_TRUE(ogury_skript::rewarded_pripravene());
  ogury_skript::ukaz_banner();
  ogury_skript::cas_interstitial = 1000;
  // With levelka 600 and a pause of 1000 both conditions for an interstitial hold, so only the
  // switch can keep it back.
  _menu::levelka = 600;
  ogury_skript::ukaz_interstitial();
  ogury_skript::ukaz_rewarded("hint");
  g.frames(3);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(g.fake_ads().calls().empty()) << g.fake_ads().calls().front();
  EXPECT_TRUE(_game::hint->active_self());
}

}  // namespace

TEST(Ads, KeysPressedOverAFullScreenAdvertisementAreNotTheMenus) {
  AdGame a(4, 4);
  _menu& menu = *platform::Camera::main()->node().get_component<_menu>();
  ogury_skript::ukaz_rewarded("hint");
  ASSERT_TRUE(a.ads().showing_fullscreen());
  a.g->key(platform::Key::escape);  // the advertisement's close key
  a.g->key(platform::Key::p);
  EXPECT_FALSE(menu.options_menu_prislo) << "Escape on the advertisement opened the options under it";
  a.ads().user_closes_early();
  // The closing has to reach the game before the next key. That Escape then works shows the first
  // press was held back, not without effect.
  a.g->frames(2);
  a.g->key(platform::Key::escape);
  EXPECT_TRUE(menu.options_menu_prislo) << "once the advertisement is gone Escape is the menu's again";
}
