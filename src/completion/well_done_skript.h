#pragma once
// well_done_skript: the level-complete panel "Canvas/well_done". Evaluates and records a
// won level (stars, best score, unlock, save) and runs the win presentation: the panel
// slides in, the stars fly onto it, the score counts up, the buttons pop in, a
// three-star win fires confetti from the cat, then the rating prompt or an interstitial.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/node.h"

namespace mnau::platform {
class Label;
}

namespace mnau::game {

class PlaySound;

// The level just won (game-wide); a fresh start is a default-constructed copy.
struct LevelWonState {
  int pocet_hviezd = 0;
  bool hviezda1_ziskana = false;
  bool hviezda2_ziskana = false;
  bool hviezda3_ziskana = false;
  bool konfety_vystrelene = false;

  bool operator==(const LevelWonState&) const = default;
};

class well_done_skript : public platform::Component {
  MNAU_COMPONENT(well_done_skript)
 public:
  // --- the level just won (game-wide) ---
  static inline LevelWonState state;
  static inline int& pocet_hviezd = state.pocet_hviezd;
  static inline bool& hviezda1_ziskana = state.hviezda1_ziskana;
  static inline bool& hviezda2_ziskana = state.hviezda2_ziskana;
  static inline bool& hviezda3_ziskana = state.hviezda3_ziskana;
  static inline bool& konfety_vystrelene = state.konfety_vystrelene;

  // Store key of the answered rating prompt.
  static constexpr const char* kluc_rating = "rating";

  // --- found at set-up ---
  platform::Ref<platform::Node> well_done;
  platform::Ref<platform::Node> buttons;
  platform::Ref<PlaySound> ps;
  platform::Ref<platform::Label> score_txt;
  platform::Ref<platform::Label> napis_txt;
  platform::Ref<platform::Node> hviezda1, hviezda2, hviezda3;
  platform::Ref<platform::Node> rating_menu1, rating_menu2;
  // Resting places of the stars and the scene scale of the buttons, before set-up moves them.
  platform::Vec2 poloha_h1{}, poloha_h2{}, poloha_h3{};
  platform::Vec3 sc{1, 1, 1};

  // The component of the running game scene's panel, or nullptr.
  static well_done_skript* find();

  // The cat has eaten the last food item: evaluate, record and present the win.
  void well_done_prid();
  // Best score, stars and unlock of the played level; saves the progress.
  void zapis_score();
  // The played level's score from the ink left (DrawLine::fill_amount).
  static int score_na_zapisanie();
  // The score rule itself: 10 x (fill x 20 rounded half to even), 0 to 200.
  static int score_z_atramentu(float fill);
  // Merges the held star flags into the played level's star string.
  void vypocitaj_ulozny_string_hviezd();
  // A star string with the flags merged in: a star once won is never lost.
  static std::string zluc_hviezdy(const std::string& stary, bool h1, bool h2, bool h3);
  // The headline for the held stars (level 600 has its own).
  static std::string napis(bool h1, bool h2, bool h3, int level);

  void hviezdy_prid();
  void zapni_pocitanie();

  // --- result screen ---
  // Shifts the level's corner markers so the cat stays well inside the camera frame.
  void kamera_na_macku();
  // Schedules the button pop, the confetti and the rating prompt or interstitial.
  void ukaz_buttons();

  // --- rating prompt (bound to its controls) ---
  void rating_menu1_prid();
  void rating_menu1_odid();
  void rating_menu2_prid();
  void rating_menu2_odid();
  void rating_menu1_no_click();
  void rating_menu2_never_click();
  void chod_na_google_play();

 protected:
  void start() override;

 private:
  void nastav();
  void pristan_hviezda(int k);
  void vystrel_konfety();
  void vyskoc_buttons();
  static void uloz_rating();

  bool nastavene_ = false;
  float posledny_zvuk_ = -100;
};

// Makes the panel's and the prompt's operations bindable from content.
void register_completion_actions();

// Back to a fresh start's result state (the app's reset_game_state calls it).
void reset_completion_state();

}  // namespace mnau::game
