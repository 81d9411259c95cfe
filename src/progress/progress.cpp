#include "progress/progress.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/level_numbers.h"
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

void poskodena_hodnota(const char* key) { log::error(std::string("Corrupt preference file for ") + key); }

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

// An owned-items string holds decimal digits only (empty is what a missing key reads as,
// and a save then writes).
bool su_cislice(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A missing key reads as empty text (the selection then falls back to item 1); a value
// that is not a string of digits reads as the new player's "1" with an error line.
std::string nacitaj_kupene(const KeyValueStore& s, const char* key) {
  if (!s.has_key(key)) return "";
  std::optional<std::string> v = s.string_value(key);
  if (v && su_cislice(*v)) return *v;
  poskodena_hodnota(key);
  return "1";
}

int nacitaj_peniaze(const KeyValueStore& s) {
  if (!s.has_key(kluc::peniaze)) return 0;
  if (std::optional<int> v = s.int_value(kluc::peniaze)) return *v;
  poskodena_hodnota(kluc::peniaze);
  return 0;
}

// The level after the highest one that the arrays show won (a best score or a star),
// 1 when none is, never past the last level.
int dalsia_po_vyhratych() {
  int najvyssia = 0;
  for (int i = 0; i < kLevelCount; ++i) {
    bool hviezda = i < static_cast<int>(_menu::pole_hviezdy.size()) &&
                   _menu::pole_hviezdy[i].find_first_not_of('0') != std::string::npos;
    bool skore = i < static_cast<int>(_menu::pole_score.size()) && _menu::pole_score[i] > 0;
    if (hviezda || skore) najvyssia = i + 1;
  }
  return std::min(najvyssia + 1, kLevelCount);
}

// A levelka that is not a level number (text, a fraction, out of range) would read as 0
// and turn every later win into a replay: progress goes on after the last level won.
int nacitaj_levelku(const KeyValueStore& s) {
  if (!s.has_key(kluc::levelka)) return 0;
  std::optional<int> v = s.int_value(kluc::levelka);
  if (v && *v >= 1 && *v <= kLevelCount) return *v;
  poskodena_hodnota(kluc::levelka);
  int dalsia = dalsia_po_vyhratych();
  log::warning("levelka: continuing from level " + std::to_string(dalsia) + ", the one after the last level won");
  return dalsia;
}

// Every key of the progress with the write of its static, in the order of a save.
struct UlozenyKluc {
  const char* meno;
  void (*zapis)(KeyValueStore&);
};
const UlozenyKluc kUlozeneKluce[] = {
    {kluc::peniaze, [](KeyValueStore& s) { s.set_int(kluc::peniaze, _menu::peniaze); }},
    {kluc::levelka, [](KeyValueStore& s) { s.set_int(kluc::levelka, _menu::levelka); }},
    {kluc::kupene_ciary, [](KeyValueStore& s) { s.set_string(kluc::kupene_ciary, _menu::kupene_ciary); }},
    {kluc::kupene_macky, [](KeyValueStore& s) { s.set_string(kluc::kupene_macky, _menu::kupene_macky); }},
    {kluc::day_last_played, [](KeyValueStore& s) { s.set_int(kluc::day_last_played, _menu::current_day()); }},
    {kluc::pole_hviezdy,
     [](KeyValueStore& s) { ulozene_polia::uloz_string_pole(s, kluc::pole_hviezdy, _menu::pole_hviezdy); }},
    {kluc::pole_score, [](KeyValueStore& s) { ulozene_polia::uloz_int_pole(s, kluc::pole_score, _menu::pole_score); }},
};

bool ma_nejaky_kluc(const KeyValueStore& s) {
  return std::any_of(std::begin(kUlozeneKluce), std::end(kUlozeneKluce),
                     [&](const UlozenyKluc& k) { return s.has_key(k.meno); });
}

}  // namespace

void _menu::uloz_hru() {
  KeyValueStore& s = store();
  for (const UlozenyKluc& k : kUlozeneKluce) k.zapis(s);
  s.flush();
}

void _menu::nacitaj_hru() {
  const KeyValueStore& s = store();
  peniaze = nacitaj_peniaze(s);
  kupene_ciary = nacitaj_kupene(s, kluc::kupene_ciary);
  kupene_macky = nacitaj_kupene(s, kluc::kupene_macky);
  pole_hviezdy = ulozene_polia::nacitaj_string_pole(s, kluc::pole_hviezdy);
  pole_score = ulozene_polia::nacitaj_int_pole(s, kluc::pole_score);
  doplne(pole_hviezdy, stx, kluc::pole_hviezdy);
  doplne(pole_score, 0, kluc::pole_score);
  // Last: a damaged value is rebuilt from the arrays just read.
  levelka = nacitaj_levelku(s);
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

bool _menu::prve_nacitanie() {
  KeyValueStore& s = store();
  if (s.has_key(kluc::levelka)) {
    nacitaj_hru();
    if (s.has_key(kluc::day_last_played)) {
      int dnes = current_day();
      if (s.get_int(kluc::day_last_played) != dnes) {
        s.set_int(kluc::day_last_played, dnes);
        s.flush();
        _moje::log("mazem daily quest - je tu novy den!");
        return true;
      }
    }
  } else if (!ma_nejaky_kluc(s)) {
    // First run: the defaults become the stored progress.
    uloz_hru();
    nacitaj_hru();
  } else {
    // A save that lost its levelka: keep what it still holds, fill in only what is
    // missing, and go on after the last level won.
    poskodena_hodnota(kluc::levelka);
    nacitaj_hru();
    levelka = dalsia_po_vyhratych();
    if (!s.has_key(kluc::kupene_ciary)) kupene_ciary = "1";
    if (!s.has_key(kluc::kupene_macky)) kupene_macky = "1";
    for (const UlozenyKluc& k : kUlozeneKluce)
      if (!s.has_key(k.meno)) k.zapis(s);
    s.flush();
  }
  return false;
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
