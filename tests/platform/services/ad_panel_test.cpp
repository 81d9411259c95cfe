// The local advertising service's panels on the interface canvas.
#include "platform/services/ad_panel.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/engine/input.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/ui/ui.h"

namespace mnau::platform {
namespace {

// Runs the advertising service with its real panels in a headless engine. Tests move time on
// themselves through run, tap or single frames, then look the panels up by their scene path.
class AdPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // If this fails, the test body is skipped but TearDown still runs; resetting the empty engine_
    // there does no harm.
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    EngineConfig c;
    c.headless = true;
    c.assets_dir = MNAU_TEST_ASSETS;
    engine_ = std::make_unique<Engine>(c);
    install_ui(*engine_);
    LocalAdConfig config;
    auto service = std::make_unique<LocalAdService>(config, std::make_unique<AdPanelPresenter>(*engine_));
    // The raw pointer has to be taken before the move below, which hands the service over. It must
    // not be used after TearDown resets the engine.
    ads_ = service.get();
    install_ads(*engine_, std::move(service));
    ads_->set_app_key("0123456789abcdef");
  }
  void TearDown() override {
    // The engine is destroyed first, while SDL is still running.
    engine_.reset();
    SDL_Quit();
  }
  void run(double seconds) { engine_->run_for(seconds); }
  Node* find(const char* path) { return engine_->scenes().find(path); }
  // A panel that does not exist counts as not shown. The helpers text and screen_rect have no such
  // check and need an existing path.
  bool shown(const char* path) {
    Node* n = find(path);
    return n && n->active_in_hierarchy();
  }
  std::string text(const char* path) { return find(path)->get_component<Label>()->text(); }
  // Layout is forced before measuring, so a panel changed since the last frame still gives its
  // current rectangle.
  Rect screen_rect(const char* path) {
    auto* rt = find(path)->get_component<RectTransform>();
    rt->force_layout();
    return rt->screen_quad().bounds();
  }
  // A tap through the same event path as a finger or the mouse.
  void tap(const char* path) {
    Vec2 p = screen_rect(path).center();
    inject::pointer_down(p);
    // Press and release are injected in separate frames, so the interface handles one before the
    // other arrives.
    engine_->frame(1.0 / 60);
    inject::pointer_up(p);
    engine_->frame(1.0 / 60);
  }

  std::unique_ptr<Engine> engine_;
  LocalAdService* ads_ = nullptr;
};

TEST_F(AdPanelTest, ARewardedVideoShowsItsCountdownAndClosesOnTheButton) {
  ads_->fetch_rewarded();
  run(1.1);
  ads_->show_rewarded();
  ASSERT_TRUE(shown("ads_overlay/fullscreen"));
  EXPECT_EQ(text("ads_overlay/fullscreen/title"), "Rewarded video");
  EXPECT_EQ(text("ads_overlay/fullscreen/countdown"), "15");
  EXPECT_TRUE(shown("ads_overlay/fullscreen/close"));
  // Of the 15 seconds 4.5 remain, and the countdown shows them rounded up as 5. Five more seconds
  // take it past the end.
  run(10.5);
  EXPECT_EQ(text("ads_overlay/fullscreen/countdown"), "5");
  run(5);
  EXPECT_EQ(text("ads_overlay/fullscreen/title"), "Reward earned!");
  EXPECT_EQ(text("ads_overlay/fullscreen/countdown"), "");

  // The backdrop covers the whole screen and takes taps meant for the game.
  Rect full = screen_rect("ads_overlay/fullscreen");
  EXPECT_NEAR(full.size.x, 1920, 1);
  EXPECT_NEAR(full.size.y, 1080, 1);
  // The hit must be the backdrop node itself, at a point away from the texts and the button.
  EXPECT_EQ(&EventSystem::of(*engine_).raycast({300, 700})->node(), find("ads_overlay/fullscreen"));

  tap("ads_overlay/fullscreen/close");
  EXPECT_FALSE(ads_->showing_fullscreen());
  EXPECT_FALSE(shown("ads_overlay/fullscreen"));
}

TEST_F(AdPanelTest, AnInterstitialHasNoCloseButtonUntilItsCountdownEnds) {
  ads_->init_interstitials();
  run(1.1);
  ads_->show_interstitial();
  EXPECT_EQ(text("ads_overlay/fullscreen/title"), "Advertisement");
  EXPECT_FALSE(shown("ads_overlay/fullscreen/close"));
  // Just over five seconds is enough for the countdown to end and the button to appear.
  run(5.1);
  EXPECT_TRUE(shown("ads_overlay/fullscreen/close"));
  tap("ads_overlay/fullscreen/close");
  EXPECT_FALSE(ads_->showing_fullscreen());
}

TEST_F(AdPanelTest, EscapeClosesAFullScreenPanelOnceItsCloseButtonIsShown) {
  auto escape = [this] {
    inject::key_down(Key::escape);
    engine_->frame(1.0 / 60);
    inject::key_up(Key::escape);
    engine_->frame(1.0 / 60);
  };
  ads_->init_interstitials();
  run(1.1);
  ads_->show_interstitial();
  // Escape during the countdown must do nothing, because the close button is not there yet.
  escape();
  EXPECT_TRUE(ads_->showing_fullscreen()) << "closed during the countdown";
  run(5.1);
  escape();
  EXPECT_FALSE(ads_->showing_fullscreen());
  EXPECT_FALSE(shown("ads_overlay/fullscreen"));
  // A rewarded video can be left at any time, as with its button (earning nothing).
  ads_->fetch_rewarded();
  run(1.1);
  ads_->show_rewarded();
  // No time passes after showing the video, so this closes it with the countdown still near 15.
  escape();
  EXPECT_FALSE(ads_->showing_fullscreen());
}

TEST_F(AdPanelTest, TheBannerIsAStripAlongTheBottom) {
  ads_->show_banner(BannerSize::automatic);
  run(1.1);
  ASSERT_TRUE(shown("ads_overlay/banner"));
  Rect strip = screen_rect("ads_overlay/banner");
  EXPECT_NEAR(strip.size.x, 1920, 1);
  EXPECT_NEAR(strip.max().y, 1080, 1);  // screen y grows downwards
  EXPECT_GT(strip.size.y, 50);
  EXPECT_LT(strip.size.y, 1080 / 4);

  // The size changes while the banner is up and no frame is run, so the measurement relies on the
  // layout forced in screen_rect.
  ads_->show_banner(BannerSize::w320x50);
  Rect small = screen_rect("ads_overlay/banner");
  EXPECT_NEAR(small.center().x, 960, 1);
  // The shape is compared and not the pixel size: 320 by 50 gives a ratio of 6.4 at whatever scale
  // the canvas uses.
  EXPECT_NEAR(small.size.x / small.size.y, 320.0 / 50.0, 0.01);
  EXPECT_NEAR(small.max().y, 1080, 1);
  ads_->hide_banner();
  EXPECT_FALSE(shown("ads_overlay/banner"));
}

TEST_F(AdPanelTest, TheConsentPromptTakesTheAnswer) {
  ads_->ask_for_consent();
  ASSERT_TRUE(shown("ads_overlay/consent"));
  tap("ads_overlay/consent/box/decline");
  EXPECT_EQ(ads_->consent(), ConsentStatus::denied);
  EXPECT_FALSE(shown("ads_overlay/consent"));
  // Editing opens the prompt again after an answer was given, and the new answer replaces the old
  // one.
  ads_->edit_consent();
  tap("ads_overlay/consent/box/accept");
  EXPECT_EQ(ads_->consent(), ConsentStatus::granted);
}

TEST_F(AdPanelTest, ThePanelsSurviveASceneLoad) {
  ads_->show_banner(BannerSize::automatic);
  run(1.1);
  // Clearing the active scene removes its nodes, yet the banner must still be found and active a
  // frame later.
  engine_->scenes().active().clear();
  engine_->frame(1.0 / 60);
  EXPECT_TRUE(shown("ads_overlay/banner"));
}

TEST(LocalAdsInstallTest, TheHeadlessHostGetsPanelsAndAViewerWhoWatchesToTheEnd) {
  namespace fs = std::filesystem;
  EngineConfig c;
  c.headless = true;
  c.assets_dir = MNAU_TEST_ASSETS;
  c.data_dir = fs::temp_directory_path() / ("mnau-ads-install-" + std::to_string(::getpid()));
  // Starting from an empty directory means that the consent checked below was given in this run
  // and not read from an earlier one.
  fs::remove_all(c.data_dir);
  {
    Engine e(c);
    install_ui(e);
    AdService& ads = install_local_ads(e);
    // A second install must return the service already there and not replace it.
    EXPECT_EQ(&ads, &install_local_ads(e));
    EXPECT_EQ(&ads, &ad_service(e));
    int completed = 0;
    ads.add_handler(AdEvent::rewarded_completed, [&](const AdEventInfo&) { ++completed; });
    ads.set_app_key("0123456789abcdef");
    // Nobody taps in this test, neither here nor on the video: the consent becomes granted and the
    // panel closes without injected input.
    ads.ask_for_consent();
    ads.fetch_rewarded();
    e.run_for(1.1);
    ads.show_rewarded();
    e.frame(1.0 / 60);
    Node* panel = e.scenes().find("ads_overlay/fullscreen");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->active_in_hierarchy());
    // Together with the single frame above, this passes the 15 second countdown, so the reward is
    // counted exactly once.
    e.run_for(15.1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(panel->active_in_hierarchy());
    EXPECT_EQ(ads.consent(), ConsentStatus::granted);
  }
  // Checked after the engine is destroyed, so the answer has to outlive it on disk.
  EXPECT_TRUE(fs::exists(c.data_dir / "ad_consent.txt"));
  fs::remove_all(c.data_dir);
}

}  // namespace
}  // namespace mnau::platform
