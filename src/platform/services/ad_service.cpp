/*
 * Queues advertising events and hands them to registered handlers, and installs the service as an
 * engine module. post() only stores an event; handlers run when deliver_events() is called, so
 * they never run inside the code that posts. Whichever install function runs first decides the
 * service, and later calls return it.
 */
#include "platform/services/ad_service.h"

#include <SDL.h>

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/services/local_ad_service.h"

namespace mnau::platform {

const char* to_string(AdEvent e) {
  switch (e) {
    case AdEvent::interstitial_cached: return "interstitial_cached";
    case AdEvent::interstitial_failed: return "interstitial_failed";
    case AdEvent::interstitial_shown: return "interstitial_shown";
    case AdEvent::interstitial_hidden: return "interstitial_hidden";
    case AdEvent::banner_shown: return "banner_shown";
    case AdEvent::banner_failed: return "banner_failed";
    case AdEvent::banner_hidden: return "banner_hidden";
    case AdEvent::rewarded_fetched: return "rewarded_fetched";
    case AdEvent::rewarded_failed: return "rewarded_failed";
    case AdEvent::rewarded_shown: return "rewarded_shown";
    case AdEvent::rewarded_completed: return "rewarded_completed";
    case AdEvent::rewarded_hidden: return "rewarded_hidden";
    case AdEvent::consent_answered: return "consent_answered";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

int AdService::add_handler(AdEvent event, Handler handler) {
  int id = next_id_++;
  // The handler sits behind a shared_ptr, so a copied list shares it and a handler that removes
  // itself stays alive until it returns.
  handlers_.push_back({id, event, std::make_shared<Handler>(std::move(handler))});
  return id;
}

void AdService::remove_handler(int id) {
  std::erase_if(handlers_, [id](const Registered& r) { return r.id == id; });
}

void AdService::post(AdEvent event, std::string message, ConsentStatus consent) {
  queue_.push_back(AdEventInfo{event, std::move(message), consent});
}

void AdService::deliver_events() {
  std::deque<AdEventInfo> batch;
  // Taking the queue out first means that events posted by a handler wait for the next call, so
  // handlers that post cannot keep this loop running forever.
  batch.swap(queue_);
  for (const AdEventInfo& info : batch) {
    // A handler may add or remove handlers: run those registered now, if still registered.
    std::vector<Registered> now = handlers_;
    for (const Registered& r : now) {
      if (r.event != info.event) continue;
      // With handlers A and B in the copy, if A removes B then B is skipped for this very event;
      // one added by A first hears the next event.
      bool still =
          std::any_of(handlers_.begin(), handlers_.end(), [&](const Registered& h) { return h.id == r.id; });
      if (still) (*r.handler)(info);
    }
  }
}

AdService& install_ads(Engine& engine, std::unique_ptr<AdService> service) {
  // The service passed in is destroyed unused when one is already installed.
  if (auto* m = engine.module<AdModule>()) return m->service();
  return engine.add_module(std::make_unique<AdModule>(std::move(service))).service();
}

// Installs a local service without panels on first use.
AdService& ad_service(Engine& engine) {
  if (auto* m = engine.module<AdModule>()) return m->service();
  return install_ads(engine, std::make_unique<LocalAdService>(local_ad_config(engine.config())));
}

LocalAdConfig local_ad_config(const EngineConfig& engine_config) {
  LocalAdConfig config;
  config.headless_viewer = engine_config.headless;
  // The consent answer is kept next to the player's progress (never in the user's
  // folder from a headless run).
  if (!engine_config.data_dir.empty()) {
    // A given data folder wins even in a headless run. Without one, a headless run leaves
    // consent_file as it was by default.
    config.consent_file = engine_config.data_dir / "ad_consent.txt";
  } else if (!engine_config.headless) {
    // SDL returns null when it has no folder to offer, and the path then stays at its default. The
    // string is SDL's allocation, so it is copied and then released with SDL_free.
    if (char* pref = SDL_GetPrefPath("mnau", "mnau")) {
      config.consent_file = std::filesystem::path(pref) / "ad_consent.txt";
      SDL_free(pref);
    }
  }
  return config;
}

}  // namespace mnau::platform
