/*
 * Brings the chosen level into the game scene and starts play on it. awake copies the level object
 * into "urovne"; start loads the progress and, 0.2 s later, has _game place the cat, which needs
 * that copy to be there. hrana_levelka picks the level throughout and is static, so it carries
 * over from one scene to the next until reset_game_state restores the defaults.
 */
#include "core/menu.h"

#include <cmath>

#include "cat/macka_controller.h"
#include "completion/well_done_skript.h"
#include "core/game.h"
#include "core/moje.h"
#include "core/scene_lookup.h"
#include "drawing/awesome_2d_camera.h"
#include "drawing/path_lines.h"
#include "platform/engine/log.h"
#include "platform/render/camera.h"
#include "platform/resources/resources.h"
#include "platform/tween/tween.h"

namespace mnau::game {

using namespace platform;

// The sign is added after the padding and not counted in digits: -5 with 3 digits gives "-005".
std::string zero_padded(int n, int digits) {
  std::string s = std::to_string(n < 0 ? -n : n);
  while (static_cast<int>(s.size()) < digits) s.insert(s.begin(), '0');
  return n < 0 ? "-" + s : s;
}

// Takes off 200 or 400 so that levels sharing a layout share a name: for 450, 450 - 200 = 250 is
// still above 200, so n is 50 and the name "uroven050".
std::string _menu::nazov_sceny_podla_lev(int c) {
  int n = c;
  if (c >= 201) {
    n = c - 200;
    if (c - 200 >= 201) n = c - 400;
  }
  return "uroven" + zero_padded(n, 3);
}

Node* _menu::akt_uroven() {
  Node* urovne = find_object("urovne");
  return urovne ? urovne->find(nazov_sceny_podla_lev(hrana_levelka)) : nullptr;
}

namespace {
int last_digit(const std::string& owned) {
  // The owned-items strings are built only from digits, starting from "1".
  return owned.empty() ? 1 : owned.back() - '0';
}
}  // namespace

// The digit also picks the cat template: "13" gives 3, and _game::start looks for "macka_vzor03".
int _menu::typ_macky() { return last_digit(kupene_macky); }
int _menu::typ_ciary() { return last_digit(kupene_ciary); }

// Only hands the values to the camera's framing component. Without a main camera or that component
// nothing happens, and a later call overwrites the earlier values.
void _menu::zemetrasenie(float trvanie, float sila) {
  Camera* cam = Camera::main();
  if (!cam) return;
  if (auto* framing = cam->node().get_component<Awesome2DCamera>()) {
    framing->shakeDuration = trvanie;
    framing->shakeAmount = sila;
  }
}

void _menu::awake() {
  // Creation step: bring this scene's level object into the container.
  Node* urovne = find_object("urovne");
  if (!urovne) throw ContentError(scene()->name(), "urovne", "", "the game scene needs a level container \"urovne\"");
  std::string name = nazov_sceny_podla_lev(hrana_levelka);
  const Node& tmpl = Resources::current().resource("levels/" + name);
  Node* copy = instantiate(tmpl, urovne);
  // akt_uroven and _game::vypni_vsetky_urovne match this exact name; under another one the running
  // level would not be found.
  copy->set_name(name);
  rebuild_path_lines(*copy);
}

void _menu::start() {
  prve_nacitanie();
  // The main menu plays over the background level without the in-level interface.
  if (hrana_levelka == 0)
    if (Node* ui = find_object("Canvas/game_ui")) ui->set_active(false);
  // Placement timer: the cat comes 0.2 s after the scene's first frame.
  tween::delayed_call(0.2f, [this] {
    if (Node* levs = find_object("Canvas/levelky/levs")) levs->set_active(false);
    if (_game* g = _game::on_main_camera()) g->vytvor_macku();
    if (Node* cover = find_object("Canvas_zakrytie/zakrytie")) {
      // The fade starts only after the cat is placed. The ref is tested because the cover may be
      // gone when the fade ends.
      tween::alpha(*cover, 0, 0.2f).on_complete([cover_ref = Ref<Node>(cover)] {
        if (cover_ref) cover_ref->set_active(false);
      });
    }
  }).guard(*this);
  // The next scene switch is ready before any button can ask for it.
  nacitaj_scenu_na_pozadi();
}

void reset_game_state() {
  _menu::ukaz_home = true;
  _menu::hrana_levelka = 0;
  _menu::zmena_decibelov_sound_fx = -4;
  _menu::zmena_decibelov_music = 0;
  _menu::levelky_ukazane = false;
  _menu::scena_po_medziscene.clear();
  _menu::naposledy_ukazana_strana = 0;
  _menu::hrana_melodia_zaloha = -1;
  _menu::trvanie_prechodu = 0;
  _menu::trvanie_prechodu2 = 0;
  _menu::levelka = 1;
  _menu::peniaze = 0;
  _menu::kupene_ciary = "1";
  _menu::kupene_macky = "1";
  _menu::stx = "000";
  // assign restores the length as well as the contents, whatever size the list had before.
  _menu::pole_hviezdy.assign(_menu::kStoredLevels, "000");
  _menu::pole_score.assign(_menu::kStoredLevels, 0);

  _game::original_timescale = 1;
  _game::well_done_vybehlo = false;
  _game::failed_vybehlo = false;
  _game::macka = nullptr;
  _game::kruh = nullptr;
  _game::stara_macka = nullptr;
  _game::hint = nullptr;
  _game::kreslenie_dovolene = false;
  _game::kreslenie_pozastavene = false;

  macka_controller::macka_odistena = false;
  well_done_skript::pocet_hviezd = 0;
  well_done_skript::hviezda1_ziskana = well_done_skript::hviezda2_ziskana = well_done_skript::hviezda3_ziskana = false;
  well_done_skript::konfety_vystrelene = false;
  _moje::ukaz_log_txt = false;
  _moje::log_txt = nullptr;
}

}  // namespace mnau::game
