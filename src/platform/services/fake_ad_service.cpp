/*
 * Keeps one state per kind of advertisement and moves it on when the game calls an operation or
 * the test decides an outcome. A load goes from idle to loading, then to ready or back to idle; a
 * full-screen kind goes on to showing and returns to idle when closed. A banner has no showing
 * state, since ready already means it is on screen. Each outcome is posted to the base class
 * queue, so handlers run only once deliver_events() is called.
 */
#include "platform/services/fake_ad_service.h"

#include <stdexcept>

namespace mnau::platform {

namespace {
const char* kind_name(AdKind k) {
  switch (k) {
    case AdKind::interstitial: return "interstitial";
    case AdKind::banner: return "banner";
    case AdKind::rewarded: return "rewarded";
  }
  return "?";
}
AdEvent loaded_event(AdKind k) {
  return k == AdKind::interstitial ? AdEvent::interstitial_cached
         : k == AdKind::banner     ? AdEvent::banner_shown
                                   : AdEvent::rewarded_fetched;
}
AdEvent failed_event(AdKind k) {
  return k == AdKind::interstitial ? AdEvent::interstitial_failed
         : k == AdKind::banner     ? AdEvent::banner_failed
                                   : AdEvent::rewarded_failed;
}
}  // namespace

FakeAdService::State& FakeAdService::slot(AdKind kind) {
  return kind == AdKind::interstitial ? interstitial_ : kind == AdKind::banner ? banner_ : rewarded_;
}

bool FakeAdService::loading(AdKind kind) const {
  // The cast lets this const method share slot(); the state is only compared, not changed.
  return const_cast<FakeAdService*>(this)->slot(kind) == State::loading;
}

void FakeAdService::start_load(AdKind kind) {
  // Without a key the slot stays idle, so the same operation can be tried again once a key is set.
  if (key_.empty()) {
    post(failed_event(kind), "no application key set");
    return;
  }
  // Must be set before load_succeeds(), which throws unless the slot is loading.
  slot(kind) = State::loading;
  if (loads_succeed_at_once) load_succeeds(kind);
}

void FakeAdService::set_app_key(const std::string& key) {
  calls_.push_back("set_app_key " + key);
  key_ = key;
}

void FakeAdService::ask_for_consent() {
  calls_.push_back("ask_for_consent");
  // A known answer is reported straight away. Otherwise the event waits until
  // user_answers_consent().
  if (consent_ == ConsentStatus::unknown)
    consent_prompt_ = true;
  else
    post(AdEvent::consent_answered, {}, consent_);
}

void FakeAdService::edit_consent() {
  calls_.push_back("edit_consent");
  // Opens the prompt even when an answer exists; the old answer stands until the new one arrives.
  consent_prompt_ = true;
}

void FakeAdService::init_interstitials() {
  calls_.push_back("init_interstitials");
  interstitials_on_ = true;
  // Calling this again while one is loading, ready or showing starts no second load.
  if (interstitial_ == State::idle) start_load(AdKind::interstitial);
}

void FakeAdService::show_interstitial() {
  calls_.push_back("show_interstitial");
  // Either full-screen kind blocks the other, even when this one is ready. A refused call posts a
  // failure and changes no state.
  if (showing_fullscreen()) {
    post(AdEvent::interstitial_failed, "another advertisement is on screen");
  } else if (interstitial_ != State::ready) {
    post(AdEvent::interstitial_failed, "no interstitial is ready");
  } else {
    interstitial_ = State::showing;
    post(AdEvent::interstitial_shown);
  }
}

void FakeAdService::show_banner(BannerSize size, BannerPosition position) {
  calls_.push_back(std::string("show_banner ") + (size == BannerSize::automatic ? "automatic" : "320x50") +
                   (position == BannerPosition::bottom ? " bottom" : " top"));
  // Size and position are kept only in the recorded call. A repeat while the banner is loading or
  // shown has no other effect.
  if (banner_ == State::idle) start_load(AdKind::banner);
}

void FakeAdService::hide_banner() {
  calls_.push_back("hide_banner");
  bool was_shown = banner_ == State::ready;
  // Also drops a load in progress, without an event; completing that load afterwards throws.
  banner_ = State::idle;
  if (was_shown) post(AdEvent::banner_hidden);
}

void FakeAdService::fetch_rewarded() {
  calls_.push_back("fetch_rewarded");
  if (rewarded_ == State::idle) start_load(AdKind::rewarded);
}

void FakeAdService::show_rewarded() {
  calls_.push_back("show_rewarded");
  if (showing_fullscreen()) {
    post(AdEvent::rewarded_failed, "another advertisement is on screen");
  } else if (rewarded_ != State::ready) {
    post(AdEvent::rewarded_failed, "no rewarded video is ready");
  } else {
    rewarded_ = State::showing;
    post(AdEvent::rewarded_shown);
  }
}

void FakeAdService::load_succeeds(AdKind kind) {
  State& s = slot(kind);
  // A test that completes a load nobody started fails here instead of posting an event that could
  // not have happened.
  if (s != State::loading) throw std::logic_error(std::string("no ") + kind_name(kind) + " is loading");
  s = State::ready;
  post(loaded_event(kind));
}

void FakeAdService::load_fails(AdKind kind, const std::string& reason) {
  State& s = slot(kind);
  if (s != State::loading) throw std::logic_error(std::string("no ") + kind_name(kind) + " is loading");
  // Back to idle, so the next request can start a new load; nothing retries by itself.
  s = State::idle;
  post(failed_event(kind), reason);
}

void FakeAdService::close(bool completed) {
  if (interstitial_ == State::showing) {
    interstitial_ = State::idle;
    post(AdEvent::interstitial_hidden);
    // The slot is already idle and the hidden event queued, so with loads_succeed_at_once the
    // order is interstitial_hidden, then interstitial_cached.
    if (interstitials_on_) start_load(AdKind::interstitial);
  } else if (rewarded_ == State::showing) {
    rewarded_ = State::idle;
    // The reward is queued before the closing event, so a handler for rewarded_hidden can already
    // know whether it was earned. For an interstitial the flag makes no difference.
    if (completed) post(AdEvent::rewarded_completed);
    post(AdEvent::rewarded_hidden);
  } else {
    throw std::logic_error("no advertisement is on screen");
  }
}

void FakeAdService::user_closes_early() { close(false); }
void FakeAdService::user_watches_to_end() { close(true); }

void FakeAdService::user_answers_consent(bool granted) {
  // One prompt takes one answer; a second answer throws until the prompt is opened again.
  if (!consent_prompt_) throw std::logic_error("the consent prompt is not shown");
  consent_prompt_ = false;
  consent_ = granted ? ConsentStatus::granted : ConsentStatus::denied;
  post(AdEvent::consent_answered, {}, consent_);
}

}  // namespace mnau::platform
