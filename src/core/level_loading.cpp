// The game scene's side of a level: bringing the running level's object into "urovne"
// and the scene's first-frame steps.
#include "core/game.h"
#include "core/menu.h"
#include "core/scene_lookup.h"
#include "drawing/path_lines.h"
#include "platform/resources/resources.h"
#include "platform/tween/tween.h"

namespace mnau::game {

using namespace platform;

Node* _menu::akt_uroven() {
  Node* urovne = find_object("urovne");
  return urovne ? urovne->find(nazov_sceny_podla_lev(hrana_levelka)) : nullptr;
}

void _menu::awake() {
  // Creation step: bring this scene's level object into the container.
  Node* urovne = find_object("urovne");
  if (!urovne) throw ContentError(scene()->name(), "urovne", "", "the game scene needs a level container \"urovne\"");
  std::string name = nazov_sceny_podla_lev(hrana_levelka);
  const Node& tmpl = Resources::current().resource("levels/" + name);
  Node* copy = instantiate(tmpl, urovne);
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
      tween::alpha(*cover, 0, 0.2f).on_complete([cover_ref = Ref<Node>(cover)] {
        if (cover_ref) cover_ref->set_active(false);
      });
    }
  }).guard(*this);
  // The next scene switch is ready before any button can ask for it.
  nacitaj_scenu_na_pozadi();
}

}  // namespace mnau::game
