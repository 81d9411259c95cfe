#pragma once
// The shipped advertising service. No network SDK runs here, so it stands in for one:
// advertisements "load" after a short delay, an interstitial or a rewarded video is a
// full-screen panel with a countdown and a close button, the banner is a strip at the
// bottom, the consent prompt asks once, and every step fires the events a network SDK
// fires.
//
// The service is the state machine and its timing; what is drawn is up to a presenter
// (the interface panels in the window, nothing on the headless host).
#include <filesystem>
#include <memory>
#include <string>

#include "platform/services/ad_service.h"

namespace mnau::platform {

struct LocalAdConfig {
  double load_seconds = 1.0;           // how long any load takes
  double interstitial_seconds = 5.0;   // countdown before an interstitial can be closed
  double rewarded_seconds = 15.0;      // length of a rewarded video
  bool consent_required = true;        // ask_for_consent shows the prompt while unanswered
  std::filesystem::path consent_file;  // keeps the answer between runs; empty: not kept
  // A stand-in viewer for the headless host: answers the prompt with consent, watches
  // every video to the end and closes it at once.
  bool headless_viewer = false;
};

// The settings for an engine: the consent answer kept in its data folder, and the
// stand-in viewer on the headless host.
LocalAdConfig local_ad_config(const EngineConfig& engine_config);

// Everything the local service has on screen.
struct AdScreen {
  enum class Fullscreen { none, interstitial, rewarded };
  Fullscreen fullscreen = Fullscreen::none;
  double seconds_left = 0;     // the countdown of the full-screen panel
  bool can_close = false;      // the close button works
  bool reward_earned = false;  // the rewarded video has played to its end
  bool banner = false;
  BannerSize banner_size = BannerSize::automatic;
  BannerPosition banner_position = BannerPosition::bottom;
  bool consent_prompt = false;
};

// What the viewer can do on the panels.
class AdViewerActions {
 public:
  virtual ~AdViewerActions() = default;
  // The close button of the full-screen panel. An interstitial closes only once its
  // countdown is over; a rewarded video closes at any time, earning nothing before its end.
  virtual void press_close() = 0;
  virtual void answer_consent(bool granted) = 0;
};

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  // Called when anything on screen changes, and every tick while a countdown runs.
  // The presenter calls the actions later (on a tap), never from inside present().
  virtual void present(const AdScreen& screen, AdViewerActions& actions) = 0;
};

class LocalAdService : public AdService, public AdViewerActions {
 public:
  explicit LocalAdService(LocalAdConfig config = {}, std::unique_ptr<AdPresenter> presenter = nullptr);
  void set_presenter(std::unique_ptr<AdPresenter> presenter);

  std::string name() const override { return "local"; }
  void set_app_key(const std::string& key) override;
  void ask_for_consent() override;
  void edit_consent() override;
  ConsentStatus consent() const override { return consent_; }
  void init_interstitials() override;
  bool interstitial_is_ready() const override { return interstitial_.state == State::ready; }
  void show_interstitial() override;
  void show_banner(BannerSize size, BannerPosition position = BannerPosition::bottom) override;
  void hide_banner() override;
  bool banner_is_shown() const override { return banner_.state == State::ready; }
  void fetch_rewarded() override;
  bool rewarded_is_ready() const override { return rewarded_.state == State::ready; }
  void show_rewarded() override;
  bool showing_fullscreen() const override { return screen_.fullscreen != AdScreen::Fullscreen::none; }
  void tick(double seconds) override;

  void press_close() override;
  void answer_consent(bool granted) override;

  const AdScreen& screen() const { return screen_; }
  const LocalAdConfig& config() const { return config_; }

 private:
  enum class State { idle, loading, ready, showing };
  struct Slot {
    State state = State::idle;
    double timer = 0;
  };
  // False (with the failure event) when no key has been set.
  bool check_key(AdEvent failure);
  void start_load(Slot& slot, AdEvent failure);
  void show_fullscreen(AdScreen::Fullscreen kind);
  void changed();
  void save_consent() const;

  LocalAdConfig config_;
  std::unique_ptr<AdPresenter> presenter_;
  std::string key_;
  ConsentStatus consent_ = ConsentStatus::unknown;
  bool interstitials_on_ = false;
  bool fetch_after_close_ = false;
  Slot interstitial_, rewarded_, banner_;
  AdScreen screen_;
};

}  // namespace mnau::platform
