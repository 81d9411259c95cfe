// The advertising service: the local stand-in's state machine, timing, panels and
// events, the fake the game's tests drive, and delivery between frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/services/fake_ad_service.h"
#include "platform/services/local_ad_service.h"

namespace mnau::platform {
namespace {

namespace fs = std::filesystem;

// EventLog registers one handler per entry here, so an event left out of this array would never
// appear in take() and a test that compares whole lists would not notice it firing.
constexpr AdEvent kAllEvents[] = {
    AdEvent::interstitial_cached, AdEvent::interstitial_failed, AdEvent::interstitial_shown,
    AdEvent::interstitial_hidden, AdEvent::banner_shown,        AdEvent::banner_failed,
    AdEvent::banner_hidden,       AdEvent::rewarded_fetched,    AdEvent::rewarded_failed,
    AdEvent::rewarded_shown,      AdEvent::rewarded_completed,  AdEvent::rewarded_hidden,
    AdEvent::consent_answered};

// Every event the service fires, as "name" or "name: message".
struct EventLog {
  std::vector<std::string> events;
  // The handlers capture this and are never removed, so a log must stay where it was built,
  // uncopied and unmoved, and must exist for as long as the service delivers events.
  explicit EventLog(AdService& s) {
    for (AdEvent e : kAllEvents)
      s.add_handler(e, [this](const AdEventInfo& i) {
        // The message is joined on only when there is one: a load failing with "no fill" reads
        // "interstitial_failed: no fill", a plain success just "rewarded_fetched".
        events.push_back(std::string(to_string(i.event)) + (i.message.empty() ? "" : ": " + i.message));
      });
  }
  // Leaves the log empty, so each check sees only what was delivered since the previous take().
  std::vector<std::string> take() { return std::exchange(events, {}); }
};

using Events = std::vector<std::string>;

// Records what the local service puts on screen.
struct RecordingPresenter : AdPresenter {
  // The service owns the presenter through a unique_ptr, so what it draws is written out to
  // variables of the test, which have to outlive the service.
  AdScreen* last;
  int* calls;
  RecordingPresenter(AdScreen* l, int* c) : last(l), calls(c) {}
  void present(const AdScreen& s, AdViewerActions&) override {
    *last = s;
    ++*calls;
  }
};

class LocalAdsTest : public ::testing::Test {
 protected:
  // The members are built in the order they are declared: the presenter needs the addresses of
  // shown and presents, and the log needs a finished service to subscribe to.
  LocalAdsTest() : ads(config(), std::make_unique<RecordingPresenter>(&shown, &presents)), log(ads) {
    // Without a key each request would only raise a "no application key set" failure.
    ads.set_app_key("0123456789abcdef");
  }
  static LocalAdConfig config() {
    LocalAdConfig c;
    c.load_seconds = 1.0;
    c.interstitial_seconds = 5.0;
    c.rewarded_seconds = 15.0;
    return c;
  }
  // Time passes in frames of 1/60 s, with the events delivered between them.
  void wait(double seconds) {
    // Seconds are rounded to whole frames: wait(1.1) runs 66 of them, and wait(0) runs none and
    // just delivers what is queued.
    for (long i = std::lround(seconds * 60); i > 0; --i) {
      ads.deliver_events();
      ads.tick(1.0 / 60);
    }
    // Events raised by the last tick would otherwise stay queued until the next wait, and a take()
    // right after this one would miss them.
    ads.deliver_events();
  }

  AdScreen shown;
  int presents = 0;
  LocalAdService ads;
  EventLog log;
};

TEST_F(LocalAdsTest, ARewardedVideoWatchedToTheEndEarnsItsReward) {
  ads.fetch_rewarded();
  // 54 frames fall short of the 1 s load; the 12 frames of the next wait bring the total to 66,
  // past the 60 needed.
  wait(0.9);
  EXPECT_FALSE(ads.rewarded_is_ready());
  wait(0.2);
  EXPECT_TRUE(ads.rewarded_is_ready());
  EXPECT_EQ(log.take(), (Events{"rewarded_fetched"}));

  ads.show_rewarded();
  EXPECT_EQ(shown.fullscreen, AdScreen::Fullscreen::rewarded);
  EXPECT_TRUE(shown.can_close);
  // Checked before any tick: the screen changes inside show_rewarded(), while the matching event
  // waits for the next delivery.
  EXPECT_DOUBLE_EQ(shown.seconds_left, 15.0);
  wait(10);
  // 600 steps of 1/60 s are taken off the 15 s, and their rounding errors add up, hence the
  // tolerance.
  EXPECT_NEAR(shown.seconds_left, 5.0, 1e-6);
  EXPECT_FALSE(shown.reward_earned);
  EXPECT_EQ(log.take(), (Events{"rewarded_shown"}));
  // 306 frames for the 300 that remain, so rounding cannot leave the video just short of its end.
  wait(5.1);
  EXPECT_TRUE(shown.reward_earned);
  EXPECT_EQ(log.take(), (Events{"rewarded_completed"}));
  EXPECT_TRUE(ads.showing_fullscreen());  // until the viewer closes it

  ads.press_close();
  wait(0);
  EXPECT_EQ(shown.fullscreen, AdScreen::Fullscreen::none);
  EXPECT_EQ(log.take(), (Events{"rewarded_hidden"}));
  EXPECT_FALSE(ads.rewarded_is_ready());  // the next one is fetched by the game
}

TEST_F(LocalAdsTest, ARewardedVideoClosedEarlyEarnsNothing) {
  ads.fetch_rewarded();
  wait(1.1);
  ads.show_rewarded();
  wait(5);
  ads.fetch_rewarded();  // asked while on screen: loads once it closes
  ads.press_close();
  wait(0);
  EXPECT_EQ(log.take(), (Events{"rewarded_fetched", "rewarded_shown", "rewarded_hidden"}));
  // Longer than the 1 s load and the 10 s the closed video still had to run, so a reward arriving
  // late would show up in the list as well.
  wait(20);
  EXPECT_EQ(log.take(), (Events{"rewarded_fetched"}));
}

TEST_F(LocalAdsTest, AnInterstitialClosesAfterItsCountdownAndTheNextOneLoads) {
  ads.init_interstitials();
  wait(1.1);
  EXPECT_TRUE(ads.interstitial_is_ready());
  ads.show_interstitial();
  EXPECT_EQ(shown.fullscreen, AdScreen::Fullscreen::interstitial);
  // Unlike a rewarded video, which can be closed from the start, an interstitial can be closed
  // only once its 5 s countdown is over.
  EXPECT_FALSE(shown.can_close);
  wait(4);
  ads.press_close();  // too early: the close button is not there yet
  EXPECT_TRUE(ads.showing_fullscreen());
  wait(1.1);
  EXPECT_TRUE(shown.can_close);
  ads.press_close();
  wait(0);
  EXPECT_EQ(log.take(), (Events{"interstitial_cached", "interstitial_shown", "interstitial_hidden"}));
  EXPECT_FALSE(ads.interstitial_is_ready());
  // Nothing is requested here: closing the interstitial has already started the next load, which
  // takes the usual 1 s.
  wait(1.1);
  EXPECT_TRUE(ads.interstitial_is_ready());
  EXPECT_EQ(log.take(), (Events{"interstitial_cached"}));
}

TEST_F(LocalAdsTest, ShowingWhatIsNotReadyFails) {
  // Both calls come before anything was requested, so each queues a failure; those two stay ahead
  // of the load results in the list.
  ads.show_rewarded();
  ads.show_interstitial();
  ads.fetch_rewarded();
  ads.init_interstitials();
  wait(1.1);
  ads.show_rewarded();
  ads.show_interstitial();  // one full-screen advertisement at a time
  wait(0);
  // Both loads take 1 s and end in the same tick, where the interstitial is reported first
  // although the rewarded video was asked for first.
  EXPECT_EQ(log.take(), (Events{"rewarded_failed: no rewarded video is ready",
                                "interstitial_failed: no interstitial is ready", "interstitial_cached",
                                "rewarded_fetched", "rewarded_shown",
                                "interstitial_failed: another advertisement is on screen"}));
  // A refused show does not use up the loaded interstitial.
  EXPECT_TRUE(ads.interstitial_is_ready());

  // With no key set, the requests fail without any tick, and the failure comes as an event rather
  // than an exception.
  LocalAdService keyless;
  EventLog keyless_log(keyless);
  keyless.init_interstitials();
  keyless.fetch_rewarded();
  keyless.show_banner(BannerSize::automatic);
  keyless.deliver_events();
  EXPECT_EQ(keyless_log.take(),
            (Events{"interstitial_failed: no application key set", "rewarded_failed: no application key set",
                    "banner_failed: no application key set"}));
}

TEST_F(LocalAdsTest, TheBannerIsAStripAtTheBottomUntilHidden) {
  ads.show_banner(BannerSize::w320x50);
  wait(0.5);
  EXPECT_FALSE(shown.banner);
  // 0.5 s and 0.6 s make 66 frames, which passes the 1 s load.
  wait(0.6);
  EXPECT_TRUE(shown.banner);
  EXPECT_TRUE(ads.banner_is_shown());
  EXPECT_EQ(shown.banner_size, BannerSize::w320x50);
  EXPECT_EQ(shown.banner_position, BannerPosition::bottom);
  // The new size is on screen without a delivery or a tick, and no second banner_shown is raised.
  ads.show_banner(BannerSize::automatic);  // shown already: only resized
  EXPECT_EQ(shown.banner_size, BannerSize::automatic);
  ads.hide_banner();
  // Hiding a hidden banner does nothing: the list below holds a single banner_hidden.
  ads.hide_banner();
  wait(0);
  EXPECT_FALSE(shown.banner);
  EXPECT_EQ(log.take(), (Events{"banner_shown", "banner_hidden"}));

  // Hidden while still loading: it never appears.
  ads.show_banner(BannerSize::automatic);
  // Cancels the load, so the 2 s wait brings neither a banner_shown nor a banner_hidden.
  ads.hide_banner();
  wait(2);
  EXPECT_FALSE(shown.banner);
  EXPECT_TRUE(log.take().empty());
}

TEST(LocalAdsConsentTest, TheConsentPromptAsksOnceAndTheAnswerIsKept) {
  // The process id keeps test runs going on at the same time apart. The directory is removed and
  // not created again here, so keeping the answer also relies on the service making it.
  fs::path file = fs::temp_directory_path() / ("mnau-consent-" + std::to_string(getpid())) / "ad_consent.txt";
  fs::remove_all(file.parent_path());
  LocalAdConfig config;
  config.consent_file = file;
  AdScreen shown;
  int presents = 0;
  {
    LocalAdService ads(config, std::make_unique<RecordingPresenter>(&shown, &presents));
    EventLog log(ads);
    ads.ask_for_consent();
    EXPECT_TRUE(shown.consent_prompt);
    ads.answer_consent(false);
    EXPECT_FALSE(shown.consent_prompt);
    EXPECT_EQ(ads.consent(), ConsentStatus::denied);
    ads.ask_for_consent();  // answered: no prompt, the status is reported
    EXPECT_FALSE(shown.consent_prompt);
    ads.deliver_events();
    // One event comes from the answer itself and one from the second request, so a game waiting
    // for consent_answered hears it either way.
    EXPECT_EQ(log.take(), (Events{"consent_answered", "consent_answered"}));
  }
  // A new service on the same file stands for a restart. The first one ended with its block, so
  // the denial can only come from the file.
  LocalAdService next_run(config, std::make_unique<RecordingPresenter>(&shown, &presents));
  EXPECT_EQ(next_run.consent(), ConsentStatus::denied);
  next_run.ask_for_consent();
  EXPECT_FALSE(shown.consent_prompt);
  next_run.edit_consent();  // the settings always open
  EXPECT_TRUE(shown.consent_prompt);
  next_run.answer_consent(true);
  // next_run still exists here, so the answer must have been written by answer_consent() itself
  // and not on destruction.
  EXPECT_EQ(LocalAdService(config).consent(), ConsentStatus::granted);
  fs::remove_all(file.parent_path());
}

TEST(AdModuleTest, EventsArriveBetweenFramesAndHandlersMayCallTheService) {
  EngineConfig c;
  c.headless = true;
  Engine e(c);
  AdService& ads = ad_service(e);  // the local service with a viewer who watches to the end
  EXPECT_EQ(&ads, &ad_service(e));
  EXPECT_EQ(ads.name(), "local");
  EventLog log(ads);
  int hidden = 0;
  // As the game does: fetch the next video when one is closed.
  ads.add_handler(AdEvent::rewarded_hidden, [&](const AdEventInfo&) {
    ++hidden;
    // Called while events are being delivered, so the service has to accept new requests from
    // inside a handler.
    ads.fetch_rewarded();
  });
  ads.set_app_key("0123456789abcdef");
  ads.ask_for_consent();
  ads.fetch_rewarded();
  e.run_for(1.1);
  ASSERT_TRUE(ads.rewarded_is_ready());
  ads.show_rewarded();
  // The two events are the earlier consent_answered and rewarded_fetched; rewarded_shown is still
  // queued.
  EXPECT_TRUE(log.events.size() == 2u) << "nothing arrives inside the call";
  e.frame(1.0 / 60);
  e.run_for(15.1);
  // One more frame delivers what the last frame of the run may have queued.
  e.frame(1.0 / 60);
  EXPECT_EQ(log.take(), (Events{"consent_answered", "rewarded_fetched", "rewarded_shown",
                                "rewarded_completed", "rewarded_hidden"}));
  EXPECT_EQ(ads.consent(), ConsentStatus::granted);
  EXPECT_EQ(hidden, 1);
  // The test itself asks for no second video; it becomes ready only because the handler's request
  // was taken.
  e.run_for(1.1);
  EXPECT_TRUE(ads.rewarded_is_ready());

  // A game paused at time scale 0 still plays its advertisements.
  e.time().set_time_scale(0);
  ads.show_rewarded();
  // Game time stands still at scale 0, so the video can end only if the service counts unscaled
  // frame time.
  e.run_for(15.2);
  EXPECT_FALSE(ads.showing_fullscreen());
}

TEST(AdModuleTest, ARemovedHandlerHearsNothing) {
  FakeAdService ads;
  int calls = 0;
  int id = ads.add_handler(AdEvent::banner_failed, [&](const AdEventInfo&) { ++calls; });
  ads.show_banner(BannerSize::automatic);
  // Removed after the request but before the delivery, so an event already waiting must not reach
  // it either.
  ads.remove_handler(id);
  ads.deliver_events();
  EXPECT_EQ(calls, 0);
}

TEST(FakeAdsTest, TheTestDecidesWhatLoadsAndWhatTheViewerDoes) {
  FakeAdService ads;
  EventLog log(ads);
  ads.set_app_key("0123456789abcdef");
  ads.ask_for_consent();
  ads.init_interstitials();
  ads.fetch_rewarded();
  EXPECT_TRUE(ads.consent_prompt_shown());
  // The fake has no timer: a load stays pending until the test calls load_succeeds() or
  // load_fails().
  EXPECT_TRUE(ads.loading(AdKind::interstitial) && ads.loading(AdKind::rewarded));
  ads.user_answers_consent(true);
  ads.load_fails(AdKind::interstitial, "no fill");
  ads.load_succeeds(AdKind::rewarded);
  ads.deliver_events();
  EXPECT_EQ(log.take(), (Events{"consent_answered", "interstitial_failed: no fill", "rewarded_fetched"}));

  // Rewarded watched to the end: completed, then hidden.
  ads.show_rewarded();
  // Ends the video and closes it in one call, which is why both completed and hidden follow.
  ads.user_watches_to_end();
  ads.deliver_events();
  EXPECT_EQ(log.take(), (Events{"rewarded_shown", "rewarded_completed", "rewarded_hidden"}));
  // Closed early: hidden only.
  ads.fetch_rewarded();
  ads.load_succeeds(AdKind::rewarded);
  ads.show_rewarded();
  ads.user_closes_early();
  ads.deliver_events();
  EXPECT_EQ(log.take(), (Events{"rewarded_fetched", "rewarded_shown", "rewarded_hidden"}));

  // An interstitial is hidden when closed, and the next one starts loading.
  ads.init_interstitials();
  ads.load_succeeds(AdKind::interstitial);
  ads.show_interstitial();
  ads.user_closes_early();
  ads.deliver_events();
  EXPECT_EQ(log.take(), (Events{"interstitial_cached", "interstitial_shown", "interstitial_hidden"}));
  EXPECT_TRUE(ads.loading(AdKind::interstitial));

  // Viewer actions and load results with nothing to act on throw, so a mistaken test fails loudly:
  // the interstitial is closed, no banner was requested and the prompt is already answered.
  EXPECT_THROW(ads.user_closes_early(), std::logic_error);
  EXPECT_THROW(ads.load_succeeds(AdKind::banner), std::logic_error);
  EXPECT_THROW(ads.user_answers_consent(true), std::logic_error);
  EXPECT_EQ(ads.calls().front(), "set_app_key 0123456789abcdef");
  EXPECT_EQ(ads.calls()[1], "ask_for_consent");
}

TEST(FakeAdsTest, LoadsCanSucceedAtOnce) {
  FakeAdService ads;
  ads.loads_succeed_at_once = true;
  ads.set_app_key("k");
  ads.show_banner(BannerSize::automatic);
  ads.fetch_rewarded();
  // No deliver_events() is needed: the state changes within the request, and only the events wait.
  EXPECT_TRUE(ads.banner_is_shown());
  EXPECT_TRUE(ads.rewarded_is_ready());
  ads.hide_banner();
  EXPECT_FALSE(ads.banner_is_shown());
  // The record spells out the position too, though the test passes only a size.
  EXPECT_EQ(ads.calls(), (std::vector<std::string>{"set_app_key k", "show_banner automatic bottom",
                                                   "fetch_rewarded", "hide_banner"}));
}

}  // namespace
}  // namespace mnau::platform
