/*
 * Runs advertisements as timed states: a request starts a load, tick() counts it down and marks it
 * ready, and a show call puts the panel on screen until press_close(). The slots hold the progress
 * of each kind, while screen_ holds what the viewer sees, and the two must change together.
 * Changes to the screen go to the presenter through changed(), and events go to the base class
 * queue. Loads and countdowns advance only in tick(), so without it nothing becomes ready.
 */
#include "platform/services/local_ad_service.h"

#include <SDL.h>

#include <algorithm>
#include <system_error>

#include "platform/engine/log.h"

namespace mnau::platform {

namespace {
constexpr const char* kGranted = "granted";
constexpr const char* kDenied = "denied";
}  // namespace

LocalAdService::LocalAdService(LocalAdConfig config, std::unique_ptr<AdPresenter> presenter)
    : config_(std::move(config)), presenter_(std::move(presenter)) {
  if (config_.consent_file.empty()) return;
  if (SDL_RWops* rw = SDL_RWFromFile(config_.consent_file.string().c_str(), "rb")) {
    char buf[16] = {};
    // Reads at most 15 bytes, enough for either word. The comparison is exact, so a longer or
    // damaged file, even one with a trailing newline, leaves the consent unknown and the question
    // is asked again.
    size_t n = SDL_RWread(rw, buf, 1, sizeof buf - 1);
    SDL_RWclose(rw);
    std::string text(buf, n);
    if (text == kGranted) consent_ = ConsentStatus::granted;
    if (text == kDenied) consent_ = ConsentStatus::denied;
  }
}

void LocalAdService::set_presenter(std::unique_ptr<AdPresenter> presenter) {
  presenter_ = std::move(presenter);
  // Presents at once, so a presenter set late draws what is already on screen.
  changed();
}

void LocalAdService::changed() {
  if (presenter_) presenter_->present(screen_, *this);
}

void LocalAdService::set_app_key(const std::string& key) {
  // An empty key is still stored; later loads then fail in check_key() with an event.
  if (key.empty()) log::warning("ads: empty application key; nothing will load");
  key_ = key;
}

bool LocalAdService::check_key(AdEvent failure) {
  if (!key_.empty()) return true;
  post(failure, "no application key set");
  return false;
}

void LocalAdService::start_load(Slot& slot, AdEvent failure) {
  if (!check_key(failure)) return;
  slot.state = State::loading;
  // Even a load time of zero does not finish here: the slot becomes ready in a later tick().
  slot.timer = config_.load_seconds;
}

void LocalAdService::ask_for_consent() {
  // When no prompt is needed the event still comes, so the game can wait for it in both cases.
  // With consent_required off, the status may be unknown.
  if (config_.consent_required && consent_ == ConsentStatus::unknown) {
    screen_.consent_prompt = true;
    changed();
  } else {
    post(AdEvent::consent_answered, {}, consent_);
  }
}

void LocalAdService::edit_consent() {
  screen_.consent_prompt = true;
  changed();
}

void LocalAdService::answer_consent(bool granted) {
  // Ignores a second tap, so one prompt gives one answer and one event.
  if (!screen_.consent_prompt) return;
  screen_.consent_prompt = false;
  consent_ = granted ? ConsentStatus::granted : ConsentStatus::denied;
  save_consent();
  post(AdEvent::consent_answered, {}, consent_);
  changed();
}

void LocalAdService::save_consent() const {
  if (config_.consent_file.empty()) return;
  // The error code is not checked here: if the folder cannot be made, opening the file fails and
  // the warning below covers it.
  std::error_code ec;
  if (config_.consent_file.has_parent_path())
    std::filesystem::create_directories(config_.consent_file.parent_path(), ec);
  const char* text = consent_ == ConsentStatus::granted ? kGranted : kDenied;
  SDL_RWops* rw = SDL_RWFromFile(config_.consent_file.string().c_str(), "wb");
  // Written without a terminator or newline, to match the exact comparison in the constructor. A
  // failure only warns; the answer still holds for this run.
  if (!rw || SDL_RWwrite(rw, text, 1, SDL_strlen(text)) != SDL_strlen(text)) {
    log::warning("ads: cannot keep the consent answer in " + config_.consent_file.string() + " (" +
                 SDL_GetError() + ")");
  }
  if (rw) SDL_RWclose(rw);
}

void LocalAdService::init_interstitials() {
  interstitials_on_ = true;
  if (interstitial_.state == State::idle) start_load(interstitial_, AdEvent::interstitial_failed);
}

void LocalAdService::fetch_rewarded() {
  // The slot is in use while the video is on screen, so the request is remembered and
  // press_close() starts the load. During loading or ready a request changes nothing.
  if (rewarded_.state == State::showing)
    fetch_after_close_ = true;
  else if (rewarded_.state == State::idle)
    start_load(rewarded_, AdEvent::rewarded_failed);
}

void LocalAdService::show_banner(BannerSize size, BannerPosition position) {
  // Stored before the state is looked at, so a call during loading decides how the banner appears,
  // and a call while it is shown redraws it.
  screen_.banner_size = size;
  screen_.banner_position = position;
  if (banner_.state == State::idle)
    start_load(banner_, AdEvent::banner_failed);
  else if (banner_.state == State::ready)
    changed();
}

void LocalAdService::hide_banner() {
  bool was_shown = banner_.state == State::ready;
  // Going idle also cancels a load in progress, because tick() passes over idle slots. In that
  // case no event is posted.
  banner_.state = State::idle;
  if (!was_shown) return;
  screen_.banner = false;
  post(AdEvent::banner_hidden);
  changed();
}

void LocalAdService::show_fullscreen(AdScreen::Fullscreen kind) {
  screen_.fullscreen = kind;
  bool rewarded = kind == AdScreen::Fullscreen::rewarded;
  // A negative length counts as zero.
  screen_.seconds_left = std::max(0.0, rewarded ? config_.rewarded_seconds : config_.interstitial_seconds);
  // A rewarded video can be closed from the start; an interstitial waits for its countdown.
  screen_.can_close = rewarded;
  screen_.reward_earned = false;
  changed();
}

void LocalAdService::show_interstitial() {
  if (showing_fullscreen()) {
    post(AdEvent::interstitial_failed, "another advertisement is on screen");
  } else if (interstitial_.state != State::ready) {
    post(AdEvent::interstitial_failed, "no interstitial is ready");
  } else {
    // The slot and screen_.fullscreen are set together: the slot stops being ready, and
    // showing_fullscreen() reads the screen.
    interstitial_.state = State::showing;
    show_fullscreen(AdScreen::Fullscreen::interstitial);
    post(AdEvent::interstitial_shown);
  }
}

void LocalAdService::show_rewarded() {
  if (showing_fullscreen()) {
    post(AdEvent::rewarded_failed, "another advertisement is on screen");
  } else if (rewarded_.state != State::ready) {
    post(AdEvent::rewarded_failed, "no rewarded video is ready");
  } else {
    rewarded_.state = State::showing;
    show_fullscreen(AdScreen::Fullscreen::rewarded);
    post(AdEvent::rewarded_shown);
  }
}

void LocalAdService::press_close() {
  switch (screen_.fullscreen) {
    case AdScreen::Fullscreen::none: return;
    case AdScreen::Fullscreen::interstitial:
      // Taps during the countdown are ignored, and no event is posted.
      if (!screen_.can_close) return;
      screen_.fullscreen = AdScreen::Fullscreen::none;
      interstitial_.state = State::idle;
      post(AdEvent::interstitial_hidden);
      changed();
      // Started after the hidden event is queued, so a failure for a missing key arrives after it.
      if (interstitials_on_) start_load(interstitial_, AdEvent::interstitial_failed);
      return;
    case AdScreen::Fullscreen::rewarded:
      screen_.fullscreen = AdScreen::Fullscreen::none;
      rewarded_.state = State::idle;
      post(AdEvent::rewarded_hidden);
      changed();
      if (fetch_after_close_) {
        // Cleared before loading, so one request during the video gives one load, not one after
        // every close.
        fetch_after_close_ = false;
        start_load(rewarded_, AdEvent::rewarded_failed);
      }
      return;
  }
}

void LocalAdService::tick(double seconds) {
  // The entries refer to the slots themselves, so changes made in the loop are kept.
  struct {
    Slot& slot;
    AdEvent loaded;
  } loads[] = {{interstitial_, AdEvent::interstitial_cached},
               {rewarded_, AdEvent::rewarded_fetched},
               {banner_, AdEvent::banner_shown}};
  for (auto& l : loads) {
    if (l.slot.state != State::loading) continue;
    l.slot.timer -= seconds;
    // With a load time of 1.0 and ticks of 0.4 seconds, the third tick takes the timer to about
    // -0.2 and the load is done. The excess is not carried over.
    if (l.slot.timer > 0) continue;
    l.slot.state = State::ready;
    post(l.loaded);
    // A banner goes up as soon as it has loaded; the other kinds wait for a show call.
    if (&l.slot == &banner_) {
      screen_.banner = true;
      changed();
    }
  }

  bool interstitial = screen_.fullscreen == AdScreen::Fullscreen::interstitial;
  // The second half lets a countdown of zero seconds pass through once, so that closing is allowed
  // or the reward is earned. After that the panel is no longer presented on every tick.
  bool counting = showing_fullscreen() &&
                  (screen_.seconds_left > 0 || (interstitial ? !screen_.can_close : !screen_.reward_earned));
  if (counting) {
    screen_.seconds_left = std::max(0.0, screen_.seconds_left - seconds);
    if (screen_.seconds_left <= 0) {
      if (interstitial) {
        screen_.can_close = true;
      } else if (!screen_.reward_earned) {
        screen_.reward_earned = true;
        post(AdEvent::rewarded_completed);
      }
    }
    changed();
  }

  // Runs after the countdown, so a finished video is closed in the same tick, with
  // rewarded_completed queued before rewarded_hidden. A load started by that close begins counting
  // on the next tick.
  if (config_.headless_viewer) {
    if (screen_.consent_prompt) answer_consent(true);
    bool done =
        screen_.fullscreen == AdScreen::Fullscreen::interstitial ? screen_.can_close : screen_.reward_earned;
    // The full-screen test is needed because reward_earned keeps its value after a video closes.
    if (showing_fullscreen() && done) press_close();
  }
}

}  // namespace mnau::platform
