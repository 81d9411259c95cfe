// The game scene's side of a level: bringing the running level's object into "urovne".
// (The scene's first-frame steps are the menu's opening, in menus/scene_flow.cpp.)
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

}  // namespace mnau::game
