#pragma once
// The advertising service as the game sees it: banners, interstitials, rewarded videos
// and the consent prompt, with the events a network SDK fires. Events are queued and
// delivered on the main thread between frames (at the start of the next frame), never
// from inside the call that caused them.
//
// Implementations: LocalAdService (shipped; shows its own panels, since no network
// SDK runs here) and FakeAdService (tests decide what loads and what the viewer does).
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace mnau::platform {

enum class AdEvent {
  interstitial_cached,  // an interstitial is ready to show
  interstitial_failed,  // loading or showing one failed (message says why)
  interstitial_shown,
  interstitial_hidden,  // closed by the viewer
  banner_shown,
  banner_failed,
  banner_hidden,
  rewarded_fetched,  // a rewarded video is ready to show
  rewarded_failed,
  rewarded_shown,
  rewarded_completed,  // the viewer has earned the reward
  rewarded_hidden,     // closed, with or without the reward
  consent_answered,    // the consent prompt is done (status in the event)
};
const char* to_string(AdEvent e);

enum class AdKind { interstitial, banner, rewarded };
enum class BannerSize { automatic, w320x50 };
enum class BannerPosition { bottom, top };
enum class ConsentStatus { unknown, granted, denied };

struct AdEventInfo {
  AdEvent event;
  std::string message;  // why it failed; empty otherwise
  ConsentStatus consent = ConsentStatus::unknown;
};

class AdService {
 public:
  virtual ~AdService() = default;
  virtual std::string name() const = 0;

  // --- operations ---
  // Called once, before any other call.
  virtual void set_app_key(const std::string& key) = 0;
  // Shows the consent prompt if one is needed.
  virtual void ask_for_consent() = 0;
  // Opens the consent settings (the prompt again).
  virtual void edit_consent() = 0;
  virtual ConsentStatus consent() const = 0;
  // Starts loading interstitials in the background; after each one closes the next loads.
  virtual void init_interstitials() = 0;
  virtual bool interstitial_is_ready() const = 0;
  virtual void show_interstitial() = 0;
  virtual void show_banner(BannerSize size, BannerPosition position = BannerPosition::bottom) = 0;
  virtual void hide_banner() = 0;
  virtual bool banner_is_shown() const = 0;
  virtual void fetch_rewarded() = 0;
  virtual bool rewarded_is_ready() const = 0;
  virtual void show_rewarded() = 0;
  // An interstitial or a rewarded video is on screen.
  virtual bool showing_fullscreen() const = 0;

  // Real seconds passing (the service's own timers; ads run while the game is paused).
  virtual void tick(double /*seconds*/) {}

  // --- events ---
  using Handler = std::function<void(const AdEventInfo&)>;
  // Returns an id for remove_handler. Several handlers per event run in the order added.
  int add_handler(AdEvent event, Handler handler);
  void remove_handler(int id);
  // Delivers the events queued so far; those queued by the handlers wait for the next call.
  void deliver_events();
  size_t queued_events() const { return queue_.size(); }

 protected:
  void post(AdEvent event, std::string message = {}, ConsentStatus consent = ConsentStatus::unknown);

 private:
  struct Registered {
    int id;
    AdEvent event;
    std::shared_ptr<Handler> handler;
  };
  std::vector<Registered> handlers_;
  std::deque<AdEventInfo> queue_;
  int next_id_ = 1;
};

// The service as an engine module: delivers its events at the start of every frame
// and drives its timers with the unscaled frame time.
class AdModule : public EngineModule {
 public:
  explicit AdModule(std::unique_ptr<AdService> service) : service_(std::move(service)) {}
  AdService& service() { return *service_; }
  void frame_begin() override { service_->deliver_events(); }
  void update(float /*scaled_dt*/, float unscaled_dt) override { service_->tick(unscaled_dt); }

 private:
  std::unique_ptr<AdService> service_;
};

// Installs a service (replacing none: a second install returns the first service).
AdService& install_ads(Engine& engine, std::unique_ptr<AdService> service);
// The engine's service; the local one (with a viewer who watches to the end on the
// headless host) when none was installed.
AdService& ad_service(Engine& engine);

}  // namespace mnau::platform
