#include "progress/progress.h"

#include <algorithm>
#include <cstdint>

#include "core/menu.h"
#include "core/moje.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/services/app_services.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/button.h"
#include "progress/ulozene_polia.h"

namespace mnau::game {

using namespace platform;

namespace {

KeyValueStore& store() { return key_value_store(Engine::current()); }

// The rest of the game reads both arrays up to the last stored level. An array that
// came back short (a missing or damaged key next to a valid save) is made whole with
// fresh levels; the stored text is left as it is until the next save replaces it.
template <class T>
void doplne(std::vector<T>& pole, const T& predvolene, const char* key) {
  if (pole.size() >= static_cast<size_t>(_menu::kStoredLevels)) return;
  log::warning(std::string(key) + ": " + std::to_string(pole.size()) + " of " +
               std::to_string(_menu::kStoredLevels) + " levels read back; the others start unplayed");
  pole.resize(_menu::kStoredLevels, predvolene);
}

}  // namespace

void _menu::uloz_hru() {
  KeyValueStore& s = store();
  s.set_int(kluc::peniaze, peniaze);
  s.set_int(kluc::levelka, levelka);
  s.set_string(kluc::kupene_ciary, kupene_ciary);
  s.set_string(kluc::kupene_macky, kupene_macky);
  s.set_int(kluc::day_last_played, current_day());
  ulozene_polia::uloz_string_pole(s, kluc::pole_hviezdy, pole_hviezdy);
  ulozene_polia::uloz_int_pole(s, kluc::pole_score, pole_score);
  s.flush();
}

void _menu::nacitaj_hru() {
  const KeyValueStore& s = store();
  peniaze = s.get_int(kluc::peniaze, 0);
  levelka = s.get_int(kluc::levelka, 0);
  kupene_ciary = s.get_string(kluc::kupene_ciary, "");
  kupene_macky = s.get_string(kluc::kupene_macky, "");
  pole_hviezdy = ulozene_polia::nacitaj_string_pole(s, kluc::pole_hviezdy);
  pole_score = ulozene_polia::nacitaj_int_pole(s, kluc::pole_score);
  doplne(pole_hviezdy, stx, kluc::pole_hviezdy);
  doplne(pole_score, 0, kluc::pole_score);
}

int _menu::score() {
  // Wide sum: a damaged save may hold any numbers, and the total must not wrap.
  int64_t spolu = 0;
  for (int s : pole_score) spolu += s;
  return static_cast<int>(std::clamp<int64_t>(spolu, INT32_MIN, INT32_MAX));
}

int _menu::stars() {
  int spolu = 0;
  for (const std::string& h : pole_hviezdy)
    for (char c : h) spolu += c != '0';
  return spolu;
}

int _menu::current_day() { return AppServices::of(Engine::current()).clock().now().day_of_year(); }

// One reading of the clock, so the parts of the time always belong together.
int _menu::milisec_of_day() { return AppServices::of(Engine::current()).clock().now().millisecond_of_day(); }

void _menu::prve_nacitanie() {
  KeyValueStore& s = store();
  if (s.has_key(kluc::levelka)) {
    nacitaj_hru();
    if (s.has_key(kluc::day_last_played)) {
      int dnes = current_day();
      if (s.get_int(kluc::day_last_played) != dnes) {
        s.set_int(kluc::day_last_played, dnes);
        s.flush();
        _moje::log("mazem daily quest - je tu novy den!");
      }
    }
  } else {
    // First run: the defaults become the stored progress.
    uloz_hru();
    nacitaj_hru();
  }
}

void _menu::delete_playerprefs() {
  KeyValueStore& s = store();
  s.delete_all();
  s.flush();
  log::warning("delete_playerprefs: all saved data erased, quitting");
  _moje::infoska("Saved data deleted. Please restart the game.");
  AppServices::of(Engine::current()).quit();
}

void _menu::unlock_all_levels() {
  levelka = 72;
  uloz_hru();
}

void register_progress_actions() {
  auto& a = UiActions::global();
  a.add<_menu>("delete_playerprefs", &_menu::delete_playerprefs);
  a.add<_menu>("unlock_all_levels", &_menu::unlock_all_levels);
}

}  // namespace mnau::game
