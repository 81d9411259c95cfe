/*
 * Handles quitting, opening links, the settings-backed values and keeping the display on. The
 * object lives as an engine module, so a lookup finds the one already added or creates it.
 * Settings come from the engine's Resources module when there is one, otherwise from a temporary
 * Resources over the assets folder, and are kept after the first good read. A link must pass a
 * syntax check, is then recorded, and reaches SDL only when the engine is not headless.
 */
#include "platform/services/app_services.h"

#include <SDL.h>

#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/engine/content_error.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/resources/resources.h"

namespace mnau::platform {

AppServices::AppServices(Engine& engine) : engine_(engine) {}

AppServices& AppServices::of(Engine& engine) { return install_services(engine); }

// Looking first keeps one instance per engine; a second would have its own link list, cached
// settings and clock.
AppServices& install_services(Engine& engine) {
  if (auto* s = engine.module<AppServices>()) return *s;
  return engine.add_module(std::make_unique<AppServices>(engine));
}

void AppServices::quit() {
  quit_requested_ = true;
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    // Through the event queue, like a window's close button: the next poll sees it.
    inject::quit();
  } else {
    // No event queue (an engine built by hand in a test): tell the input directly.
    SDL_Event e{};
    e.type = SDL_QUIT;
    engine_.input().handle(e);
  }
}

// rfind from position 0 matches only a leading prefix. Its 20 characters are dropped and the rest,
// the id and whatever follows it, is carried over. Other links come back unchanged.
std::string AppServices::desktop_link(const std::string& url) {
  const std::string market = "market://details?id=";
  if (url.rfind(market, 0) == 0)
    return "https://play.google.com/store/apps/details?id=" + url.substr(market.size());
  return url;
}

bool AppServices::open_link(const std::string& url) {
  // A scheme of letters, digits, "+", "-", "." followed by ":" and something after it.
  size_t colon = url.find(':');
  // The order of the tests matters: an empty url has no colon, so url[0] is not reached. ":x" and
  // "mailto:" both fail. The casts keep isalpha and isalnum defined for bytes above 127.
  bool well_formed = colon != std::string::npos && colon > 0 && colon + 1 < url.size() &&
                     std::isalpha(static_cast<unsigned char>(url[0]));
  for (size_t i = 0; well_formed && i < colon; ++i) {
    char c = url[i];
    well_formed = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  }
  // Refuses spaces and control characters anywhere in the link, not just in the scheme.
  for (char c : url) well_formed = well_formed && static_cast<unsigned char>(c) > ' ';
  if (!well_formed) {
    log::warning("services: not a link, not opened: '" + url + "'");
    return false;
  }
  // Recorded in its original form before the platform is asked, so the list also holds links that
  // SDL then refuses, but no malformed ones.
  links_.push_back(url);
  if (engine_.config().headless) {
    log::info("services: open link " + url + " (headless: not opened)");
    return true;
  }
#ifdef __ANDROID__
  const std::string target = url;
#else
  const std::string target = desktop_link(url);
#endif
  if (SDL_OpenURL(target.c_str()) != 0) {
    log::warning("services: cannot open " + target + " (" + SDL_GetError() + ")");
    return false;
  }
  return true;
}

namespace {
// The engine's settings, or those of its assets folder when no resources are installed.
Json read_settings(Engine& engine) {
  if (auto* r = engine.module<Resources>()) return r->settings();
  return Resources(engine.config().assets_dir).settings();
}
}  // namespace

bool AppServices::ads_enabled() {
  // Tested first, so a run with ads switched off does not read the setting and cannot fail on a
  // bad value.
  if (ads_off_) return false;
  if (!ads_setting_) {
    Json settings = read_settings(engine_);
    auto it = settings.find("ads");
    if (it != settings.end() && !it->is_boolean())
      throw ContentError("settings.json", "", "ads", "expected true or false, got " + it->dump());
    // Stored only after the type check, so a bad value throws again on the next call instead of
    // being remembered.
    ads_setting_ = it == settings.end() || it->get<bool>();
  }
  return *ads_setting_;
}

// An empty cache means "not read yet", which works because empty strings are refused below. The
// returned reference is to the member passed as cache.
const std::string& AppServices::setting(const char* key, std::string& cache) {
  if (!cache.empty()) return cache;
  const Json* settings = nullptr;
  // Declared outside the branch so that the fallback Resources outlives the pointer and iterator
  // into its settings.
  std::unique_ptr<Resources> own;
  if (auto* r = engine_.module<Resources>()) {
    settings = &r->settings();
  } else {
    own = std::make_unique<Resources>(engine_.config().assets_dir);
    settings = &own->settings();
  }
  auto it = settings->find(key);
  if (it == settings->end()) throw ContentError("settings.json", "", key, "missing");
  if (!it->is_string() || it->get<std::string>().empty())
    throw ContentError("settings.json", "", key, "expected a non-empty string, got " + it->dump());
  cache = it->get<std::string>();
  return cache;
}

const std::string& AppServices::application_id() { return setting("app_id", app_id_); }
const std::string& AppServices::ad_app_key() { return setting("ad_app_key", ad_app_key_); }

void AppServices::keep_screen_awake(bool on) {
  keep_awake_ = on;
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

bool show_error_box(const std::string& title, const std::string& message) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0) return true;
  log::warning(std::string("cannot show a message box (") + SDL_GetError() + ")");
  return false;
}

}  // namespace mnau::platform
