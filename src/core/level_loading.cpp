// The game scene's side of a level: bringing the running level's object into "urovne".
// (The scene's first-frame steps are the menu's opening, in menus/scene_flow.cpp.)
#include "core/game.h"
#include "core/menu.h"
#include "core/scene_lookup.h"
#include "core/uroven_hodnoty.h"
#include "drawing/path_lines.h"
#include "platform/resources/resources.h"
#include "platform/tween/tween.h"

namespace mnau::game {

using namespace platform;

namespace {
constexpr std::string_view kNoContainer = "the game scene needs a level container \"urovne\"";
}  // namespace

Node* _menu::akt_uroven() {
  Node* urovne = find_object("urovne");
  return urovne ? urovne->find(nazov_sceny_podla_lev(hrana_levelka)) : nullptr;
}

Node& _menu::running_level() {
  return require_child(require_object("urovne", kNoContainer), nazov_sceny_podla_lev(hrana_levelka),
                       "no level object for the running level");
}

uroven_hodnoty& hodnoty_urovne(const Node& level) {
  return require_component<uroven_hodnoty>(require_child(level, "macka_poloha", "the level has no start marker"),
                                           "the start marker needs the level's settings");
}

void _menu::awake() {
  // Creation step: bring this scene's level object into the container.
  Node& urovne = require_object("urovne", kNoContainer);
  std::string name = nazov_sceny_podla_lev(hrana_levelka);
  const Node& tmpl = Resources::current().resource("levels/" + name);
  Node* copy = instantiate(tmpl, &urovne);
  copy->set_name(name);
  rebuild_path_lines(*copy);
}

}  // namespace mnau::game
