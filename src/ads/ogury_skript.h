#pragma once
// ogury_skript: the game's side of the advertising service. Initialises the service
// once per run, keeps the pacing clock of full-screen advertisements, decides whether
// a banner, an interstitial or a rewarded video may be shown, and answers the
// service's events (a rewarded video watched to the end reveals the level's hint).
// Every step goes to the on-screen developer log.
//
// With advertising switched off (the "ads" setting or --no-ads) nothing is asked of
// the service: no banner, no interstitial, and a rewarded request is granted at once.
#include <string>

#include "platform/engine/component.h"

namespace mnau::platform {
class AdService;
}

namespace mnau::game {

// The wrapper's game-wide state; a fresh run is a default-constructed copy.
struct AdsState {
  int min_levelka_ukazanie_banner = 4;
  int min_levelka_ukazanie_interstitial = 7;
  int min_pauza_interstitial = 30;
  float cas_interstitial = 0;  // seconds since the last full-screen advertisement
  bool inicializovane = false;
  bool banner_ukazany = false;  // the developer banner toggle

  bool operator==(const AdsState&) const = default;
};

void reset_ads_state();
// The developer controls of the menu (consent settings, an ad at once, banner toggle).
void register_ads_actions();

class ogury_skript : public platform::Component {
  MNAU_COMPONENT(ogury_skript)
 public:
  static inline AdsState state;
  static inline int& min_levelka_ukazanie_banner = state.min_levelka_ukazanie_banner;
  static inline int& min_levelka_ukazanie_interstitial = state.min_levelka_ukazanie_interstitial;
  static inline int& min_pauza_interstitial = state.min_pauza_interstitial;
  static inline float& cas_interstitial = state.cas_interstitial;
  static inline bool& inicializovane = state.inicializovane;
  static inline bool& banner_ukazany = state.banner_ukazany;

  static void describe(platform::FieldTable<ogury_skript>&) {}

  // Key, consent, interstitials, the first rewarded fetch and the event handlers;
  // once per run. Every operation below calls it first, so the order of the scene's
  // first frames does not matter.
  static void inicializuj();
  // Banner at the bottom for players from level min_levelka_ukazanie_banner on.
  static void ukaz_banner();
  static void skry_banner();
  // An interstitial when the player has come far enough and the pause is over.
  static void ukaz_interstitial();
  // A rewarded video if one is ready; watched to the end it reveals the hint. With
  // advertising off the hint is given at once.
  static void ukaz_rewarded(const std::string& zarobok);
  static void user_consent();
  // Whether a rewarded request would be answered now (a video is ready, or ads are off).
  static bool rewarded_pripravene();
  // Asks the service for a rewarded video unless one is ready.
  static void vyziadaj_rewarded();
  static bool reklamy_zapnute();
  // An interstitial or a rewarded video covers the game now (never with ads off).
  static bool reklama_na_obrazovke();

  // Developer controls: an interstitial / a rewarded video at once, a 320 x 50 banner toggle.
  static void ukaz_interstitial_hned();
  static void ukaz_rewarded_hned();
  static void prepni_banner();

 protected:
  void start() override { inicializuj(); }
  void update() override;
};

}  // namespace mnau::game
