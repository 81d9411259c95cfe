#pragma once
// _menu: the game-wide progress and menu state (static, it crosses scene loads), and
// the game scene's creation step that brings the level object into "urovne".
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/level_numbers.h"
#include "platform/engine/component.h"
#include "platform/engine/node.h"

namespace mnau::platform {
class Label;
class SceneLoad;
}

namespace mnau::game {
class PlaySound;
}

namespace mnau::game {

inline constexpr const char* kGameScene = "_game9";

// The game-wide progress and menu state. Every default is written here once; a fresh
// start is a default-constructed copy (reset_core_state).
struct MenuState {
  static constexpr int kStoredLevels = 700;

  bool ukaz_home = true;
  int hrana_levelka = 0;
  float zmena_decibelov_sound_fx = -4;
  float zmena_decibelov_music = 0;
  bool levelky_ukazane = false;
  std::string scena_po_medziscene;
  int naposledy_ukazana_strana = 0;
  int hrana_melodia_zaloha = -1;
  int trvanie_prechodu = 0;
  int trvanie_prechodu2 = 0;
  int levelka = 1;
  int peniaze = 0;
  std::string kupene_ciary = "1";
  std::string kupene_macky = "1";
  std::string stx = "000";
  std::vector<std::string> pole_hviezdy = std::vector<std::string>(kStoredLevels, "000");
  std::vector<int> pole_score = std::vector<int>(kStoredLevels, 0);
  // Every scene prepares its successor (and then the level select's pages) so a switch
  // is instant; a headless tool whose plays end before any switch turns this off, and a
  // switch then loads the scene when it is asked for.
  bool prepare_next_scene = true;

  bool operator==(const MenuState&) const = default;
};

class _menu : public platform::Component {
  MNAU_COMPONENT(_menu)
 public:
  static constexpr int kStoredLevels = MenuState::kStoredLevels;

  // --- game-wide state (static, it crosses scene loads), under the game's names ---
  static inline MenuState state;
  static inline bool& ukaz_home = state.ukaz_home;
  static inline int& hrana_levelka = state.hrana_levelka;
  static inline float& zmena_decibelov_sound_fx = state.zmena_decibelov_sound_fx;
  static inline float& zmena_decibelov_music = state.zmena_decibelov_music;
  static inline bool& levelky_ukazane = state.levelky_ukazane;
  static inline std::string& scena_po_medziscene = state.scena_po_medziscene;
  static inline int& naposledy_ukazana_strana = state.naposledy_ukazana_strana;
  static inline int& hrana_melodia_zaloha = state.hrana_melodia_zaloha;
  static inline int& trvanie_prechodu = state.trvanie_prechodu;
  static inline int& trvanie_prechodu2 = state.trvanie_prechodu2;
  static inline int& levelka = state.levelka;
  static inline int& peniaze = state.peniaze;
  static inline std::string& kupene_ciary = state.kupene_ciary;
  static inline std::string& kupene_macky = state.kupene_macky;
  static inline std::string& stx = state.stx;
  static inline std::vector<std::string>& pole_hviezdy = state.pole_hviezdy;
  static inline std::vector<int>& pole_score = state.pole_score;

  // --- per scene ---
  int vynutena_levelka = -1;
  float pauza = 0.35f;

  static void describe(platform::FieldTable<_menu>& t) {
    t.field("vynutena_levelka", &_menu::vynutena_levelka).range(-1, kLevelCount).field("pauza", &_menu::pauza);
  }

  // Name of the level object of level c (level_object_name).
  static std::string nazov_sceny_podla_lev(int c) { return level_object_name(c); }

  // --- main menu and its panels (defined in menus/) ---
  bool options_menu_prislo = false;
  bool reklama_bola_na_obrazovke = false;  // an advertisement covered the game last frame
  int pocet_cheat_clickov = 0;
  platform::Ref<PlaySound> ps;
  platform::Ref<platform::Node> zakrytie, game_ui;
  platform::Ref<platform::Node> tit1, play1, buttons_menu, ciara_btn, macka_btn, developed;
  platform::Ref<platform::Node> options_menu, options_poz, how_menu, how_poz, cheat_menu;
  // Plays the highest unlocked level.
  void play_btn_click();
  // The title, play button, button row and label slide in / out.
  void menu_prid();
  void menu_odid();
  // Options and how-to-play panels; drawing is suspended while one is open.
  void options_menu_prid();
  void options_menu_odid();
  void how_menu_prid();
  void how_menu_odid();
  // Developer panel: five taps on the developer control open it; the level jump reads
  // its number field.
  void cheat_click();
  void cheat_menu_prid();
  void cheat_menu_odid();
  void cheatuj_levelku();
  // Frame-rate read-out on and off (remembered across scene loads).
  void ukaz_hudfps();
  void exituj();
  // Melody of the level being played (1-3) and the switch to it (defined in audio/).
  static int hrana_melodia();
  void hraj_melodiu();

  // The running level object under "urovne", or nullptr.
  static platform::Node* akt_uroven();
  // The same where the game cannot go on without it: a missing one is a content error.
  static platform::Node& running_level();
  // Selected cat skin and line style: the last digit of the owned-items strings.
  static int typ_macky();
  static int typ_ciary();
  // Shakes the main camera for trvanie seconds by up to sila units (defined in drawing/,
  // beside the camera framing it drives).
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
  // True when this load found a new day by the stored day marker.
  bool prve_nacitanie();
  // Developer controls: erase everything and quit; open levels up to 72.
  void delete_playerprefs();
  void unlock_all_levels();
  // Developer control: switches the on-screen log on or off (defined with the log, core/moje.cpp).
  void ukaz_logicko();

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

  // --- level select (defined in menus/level_select*.cpp) ---
  platform::Ref<platform::Node> levelky;
  platform::Ref<platform::Label> total_score_txt, total_stars_txt, total_money_txt;
  // Every level button in page order, filled when the pages are built.
  std::vector<platform::Ref<platform::Node>> pole_lev_btns;
  bool levelky_nastavene = false;
  // Brings the panel in (with the totals) and takes it out again.
  void levelky_prid();
  void levelky_odid();
  // Builds this scene's 67 pages from the template page, once, and opens the page of
  // the level being played (or of the newest one from the menu).
  void nastav_levelky();
  // Thumbnails for the shown page; only it and its neighbours stay active.
  void nastav_obrazky_akt_page(int strana);
  // Plays the level of a level button ("lev042" plays 42).
  void lev_btn_click(platform::Node& go);
  // Finds the panel and its totals once per scene.
  void najdi_levelky();

  // --- shops for line styles and cat skins (defined in shop/) ---
  // Star totals that unlock items 2, 3 and 4; items from 5 on cost coins.
  std::array<int, 3> ceny_cookies_ciara{40, 100, 300};
  std::array<int, 3> ceny_cookies_macka{60, 200, 400};
  static constexpr int kCenaCiary = 50;
  static constexpr int kCenaMacky = 100;
  // The item not owned that waits for the buy button (0: none).
  int ciara_na_kupenie = 0;
  int macka_na_kupenie = 0;
  // The skin selected when the cat shop came in.
  int typ_macky_zaloha = 0;
  platform::Ref<platform::Node> ciara_menu, macka_menu;
  platform::Ref<platform::Label> total_score_txt2, total_stars_txt2, total_money_txt2;
  platform::Ref<platform::Label> total_score_txt3, total_stars_txt3, total_money_txt3;
  // Panels in (with a refresh) and out; leaving the cat shop with another skin goes home.
  void ciara_menu_prid();
  void ciara_menu_odid();
  void macka_menu_prid();
  void macka_menu_odid();
  // Totals, outlines, locks and star prices of a panel.
  void nastav_ciara_menu();
  void nastav_macka_menu();
  // An item of the grid was tapped: select it if owned, else offer it to the buy button.
  void ciara_item_click(platform::Node& tr);
  void macka_item_click(platform::Node& tr);
  // Unlocks the offered item by stars or buys it with coins.
  void ciara_buy_click();
  void macka_buy_click();
  // Changes the balance by mnozstvo (a reward after a second, a payment at once), saves
  // and counts the three coin labels to the new balance over 1.2 s.
  static void pripocitaj_a_animuj_nakupene_peniaze(int mnozstvo);
  // Developer control: 1000 coins, saved at once.
  void pridaj_peniaze();
  // Finds both panels and their totals once per scene.
  void najdi_obchody();

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  void najdi_objekty();
  void uvodne_odkrytie();
};

// Back to a fresh start's values of every game-wide static core owns (_menu, _game,
// _moje, singleton). The app's reset_game_state calls it with the other folders' resets.
void reset_core_state();

}  // namespace mnau::game
