#pragma once
// Application services the game calls: quit, open a link, the application's
// identifier and the advertising key (settings, never constants in code), keeping the
// screen awake, and the local clock.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/clock.h"

namespace mnau::platform {

class AppServices : public EngineModule {
 public:
  explicit AppServices(Engine& engine);

  // The engine's services, installed on first use.
  static AppServices& of(Engine& engine);

  // Ends the application: the host loop stops after the current frame.
  void quit();
  bool quit_requested() const { return quit_requested_; }

  // Opens the link with the platform (the app store for "market://" links; on a
  // desktop the store's web page). The headless host logs the link instead. Returns
  // false, with a warning, when the link is malformed or the platform refused it.
  bool open_link(const std::string& url);
  // Every link asked for, in order (also the headless ones).
  const std::vector<std::string>& opened_links() const { return links_; }
  std::string last_link() const { return links_.empty() ? std::string() : links_.back(); }

  // "app_id" and "ad_app_key" of assets/settings.json; a missing or empty value is a
  // ContentError naming the file and the key.
  const std::string& application_id();
  const std::string& ad_app_key();
  // Advertising on or off: "ads" of assets/settings.json (true when missing; anything
  // but a bool is a ContentError), unless switched off for this run.
  bool ads_enabled();
  void switch_ads_off() { ads_off_ = true; }

  // Keeps the display from dimming and locking while true.
  void keep_screen_awake(bool on);
  bool screen_kept_awake() const { return keep_awake_; }

  Clock& clock() { return clock_; }

  // The link that is really opened for a store link on a desktop.
  static std::string desktop_link(const std::string& url);

 private:
  const std::string& setting(const char* key, std::string& cache);

  Engine& engine_;
  bool quit_requested_ = false;
  std::vector<std::string> links_;
  std::string app_id_, ad_app_key_;
  bool keep_awake_ = false;
  bool ads_off_ = false;
  std::optional<bool> ads_setting_;
  Clock clock_;
};

AppServices& install_services(Engine& engine);

// A modal error message with one button, for a windowed game that cannot start (the
// player may have no terminal to read). Returns once it is dismissed; false when the
// platform could not show it.
bool show_error_box(const std::string& title, const std::string& message);

}  // namespace mnau::platform
