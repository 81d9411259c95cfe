/*
 * Every request to the advertising service passes through here, behind a common gate: set up the
 * service if needed, check that advertising is on, then apply the request's own condition. The
 * requests and the event handlers share AdsState. Its clock grows each frame in update(), drops to
 * zero around full-screen advertisements, and holds back ukaz_interstitial() until the pause is
 * over. A rewarded video comes back as events: completion reveals the hint, closing fetches the
 * next video.
 */
#include "ads/ogury_skript.h"

#include "core/menu.h"
#include "core/moje.h"
#include "drawing/hints.h"
#include "platform/engine/engine.h"
#include "platform/services/ad_service.h"
#include "platform/services/app_services.h"
#include "platform/ui/button.h"

namespace mnau::game {

using namespace platform;

namespace {

Engine& hra() { return Engine::current(); }
AdService& ads() { return ad_service(hra()); }

void registruj_udalosti(AdService& s) {
  s.add_handler(AdEvent::interstitial_cached, [](const AdEventInfo&) { _moje::log("interstitial cached"); });
  s.add_handler(AdEvent::interstitial_hidden, [](const AdEventInfo&) {
    _moje::log("interstitial hidden");
    // The pause runs from the closing of the advertisement, so the time it covered the game does
    // not count towards the next one.
    ogury_skript::cas_interstitial = 0;
  });
  s.add_handler(AdEvent::banner_shown, [](const AdEventInfo&) { _moje::log("banner shown"); });
  s.add_handler(AdEvent::rewarded_fetched, [](const AdEventInfo&) { _moje::log("rewarded fetched"); });
  s.add_handler(AdEvent::rewarded_completed, [](const AdEventInfo&) {
    _moje::log("OnRewardedCompleted()");
    ogury_skript::cas_interstitial = 0;
    // The reward is always the hint.
    show_hint();
  });
  s.add_handler(AdEvent::rewarded_hidden, [](const AdEventInfo&) {
    _moje::log("rewarded hidden- trying to fetch new rewarded..... ");
    ogury_skript::cas_interstitial = 0;
    ads().fetch_rewarded();
  });
}

}  // namespace

// Assigns into the existing object, so the reference members of ogury_skript stay bound to it. It
// also clears inicializovane, so the next operation sets the service up again.
void reset_ads_state() { ogury_skript::state = AdsState{}; }

void register_ads_actions() {
  auto& a = UiActions::global();
  a.add("_menu", "user_btn_click", [](Component&, const Json&) { ogury_skript::user_consent(); });
  a.add("_menu", "ukaz_reklamu_click", [](Component&, const Json&) { ogury_skript::ukaz_interstitial_hned(); });
  a.add("_menu", "ukaz_rewarded_click", [](Component&, const Json&) { ogury_skript::ukaz_rewarded_hned(); });
  a.add("_menu", "ukaz_banner_click", [](Component&, const Json&) { ogury_skript::prepni_banner(); });
}

bool ogury_skript::reklamy_zapnute() { return AppServices::of(hra()).ads_enabled(); }

bool ogury_skript::reklama_na_obrazovke() { return reklamy_zapnute() && ads().showing_fullscreen(); }

void ogury_skript::inicializuj() {
  // With advertising off the flag stays false, so the set-up still happens at the first call after
  // it is switched on.
  if (inicializovane || !reklamy_zapnute()) return;
  AdService& s = ads();
  s.set_app_key(AppServices::of(hra()).ad_app_key());
  s.ask_for_consent();
  s.init_interstitials();
  inicializovane = true;
  s.fetch_rewarded();
  registruj_udalosti(s);
  _moje::log("ogury initialised (" + s.name() + ")");
}

void ogury_skript::update() { cas_interstitial += engine()->time().delta(); }

void ogury_skript::ukaz_banner() {
  inicializuj();
  if (!reklamy_zapnute() || _menu::levelka < min_levelka_ukazanie_banner) return;
  ads().show_banner(BannerSize::automatic, BannerPosition::bottom);
  _moje::log(" ukaz_banner() ");
}

void ogury_skript::skry_banner() {
  inicializuj();
  if (!reklamy_zapnute()) return;
  ads().hide_banner();
  _moje::log(" skry_banner() ");
}

void ogury_skript::ukaz_interstitial() {
  inicializuj();
  if (!reklamy_zapnute() || _menu::levelka < min_levelka_ukazanie_interstitial) return;
  _moje::log("cas_interstitial : " + std::to_string(cas_interstitial));
  // With the default of 30, a clock at 29.9 returns and 30.0 goes on. The clock is not zeroed here
  // but by the hidden event, so when nothing is ready the next call may try again at once.
  if (cas_interstitial < static_cast<float>(min_pauza_interstitial)) return;
  if (ads().interstitial_is_ready()) ads().show_interstitial();
  _moje::log(" ukaz_interstitial() ");
}

void ogury_skript::ukaz_rewarded(const std::string& zarobok) {
  inicializuj();
  if (!reklamy_zapnute()) {
    _moje::log(" ukaz_rewarded(" + zarobok + ") without advertising ");
    show_hint();
    return;
  }
  if (!ads().rewarded_is_ready()) {
    _moje::log(" ukaz_rewarded()......rewarded not ready! ");
    return;
  }
  // Reached only when a video is ready; a refused request leaves the interstitial clock running.
  cas_interstitial = 0;
  ads().show_rewarded();
  _moje::log(" ukaz_rewarded(" + zarobok + ") ");
}

void ogury_skript::user_consent() {
  inicializuj();
  if (reklamy_zapnute()) ads().edit_consent();
}

// True with advertising off because ukaz_rewarded() then gives the hint without a video; the hint
// button stays on offer.
bool ogury_skript::rewarded_pripravene() { return !reklamy_zapnute() || ads().rewarded_is_ready(); }

void ogury_skript::vyziadaj_rewarded() {
  inicializuj();
  if (reklamy_zapnute() && !ads().rewarded_is_ready()) ads().fetch_rewarded();
}

// Neither the player's level nor the pause is checked.
void ogury_skript::ukaz_interstitial_hned() {
  inicializuj();
  if (reklamy_zapnute() && ads().interstitial_is_ready()) ads().show_interstitial();
}

// Unlike ukaz_rewarded(), this gives no hint when advertising is off.
void ogury_skript::ukaz_rewarded_hned() {
  inicializuj();
  if (reklamy_zapnute() && ads().rewarded_is_ready()) ads().show_rewarded();
}

void ogury_skript::prepni_banner() {
  inicializuj();
  if (!reklamy_zapnute()) return;
  banner_ukazany = !banner_ukazany;
  if (banner_ukazany)
    ads().show_banner(BannerSize::w320x50, BannerPosition::bottom);
  else
    ads().hide_banner();
}

}  // namespace mnau::game
