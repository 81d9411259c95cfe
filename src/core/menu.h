#pragma once
// _menu: the game-wide progress and menu state (static, it crosses scene loads), and
// the game scene's creation step that brings the level object into "urovne".
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/node.h"

namespace mnau::platform {
class SceneLoad;
}

namespace mnau::game {

class _menu : public platform::Component {
  MNAU_COMPONENT(_menu)
 public:
  static constexpr int kLevelCount = 600;
  static constexpr int kStoredLevels = 700;

  // --- game-wide state ---
  static inline bool ukaz_home = true;
  static inline int hrana_levelka = 0;
  static inline float zmena_decibelov_sound_fx = -4;
  static inline float zmena_decibelov_music = 0;
  static inline bool levelky_ukazane = false;
  static inline std::string scena_po_medziscene;
  static inline int naposledy_ukazana_strana = 0;
  static inline int hrana_melodia_zaloha = -1;
  static inline int trvanie_prechodu = 0;
  static inline int trvanie_prechodu2 = 0;
  static inline int levelka = 1;
  static inline int peniaze = 0;
  static inline std::string kupene_ciary = "1";
  static inline std::string kupene_macky = "1";
  static inline std::string stx = "000";
  static inline std::vector<std::string> pole_hviezdy = std::vector<std::string>(kStoredLevels, "000");
  static inline std::vector<int> pole_score = std::vector<int>(kStoredLevels, 0);

  // --- per scene ---
  int vynutena_levelka = -1;
  float pauza = 0.35f;

  static void describe(platform::FieldTable<_menu>& t) {
    t.field("vynutena_levelka", &_menu::vynutena_levelka).field("pauza", &_menu::pauza);
  }

  // Name of the level object of level c: levels 1-200, 201-400 and 401-600 share
  // "uroven001".."uroven200"; 0 is the menu background "uroven000".
  static std::string nazov_sceny_podla_lev(int c);
  // The running level object under "urovne", or nullptr.
  static platform::Node* akt_uroven();
  // Selected cat skin and line style: the last digit of the owned-items strings.
  static int typ_macky();
  static int typ_ciary();
  // Shakes the main camera for trvanie seconds by up to sila units.
  static void zemetrasenie(float trvanie, float sila);

  // --- saved progress (defined in progress/) ---
  // Writes the progress statics to the store, with today as the last day played, and flushes.
  static void uloz_hru();
  // Replaces the progress statics with the stored values.
  static void nacitaj_hru();
  // Totals of the best scores and of the stars won.
  static int score();
  static int stars();
  // Day of the year (1-366) and millisecond of the day on the local clock.
  static int current_day();
  static int milisec_of_day();
  // Loads the progress when the game scene starts; the first run saves the defaults.
  void prve_nacitanie();
  // Developer controls: erase everything and quit; open levels up to 72.
  void delete_playerprefs();
  void unlock_all_levels();

  // --- scene flow (defined in menus/scene_flow.cpp) ---
  // The fresh copy of this scene, loading in the background with its activation held.
  std::shared_ptr<platform::SceneLoad> asyncLoad;
  // Begins the background load of the next copy of the game scene.
  void nacitaj_scenu_na_pozadi();
  // Next level, main menu, the same level again: each sets the level and switches.
  void continue_btn_click();
  void home_btn_click();
  void restart_btn_click();
  // Switches to the preloaded copy of the game scene behind the fade cover.
  void spusti_nacitanu_scenu();

 protected:
  void awake() override;
  void start() override;
};

// Back to the values of a fresh start of the game (tests start every case here).
void reset_game_state();

}  // namespace mnau::game
