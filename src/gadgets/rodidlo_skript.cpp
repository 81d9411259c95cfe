/*
 * Counts frame time and, once past kPerioda, copies the current template, places and sizes the
 * copy, activates it and flaps the hatch.
 */
#include "gadgets/rodidlo_skript.h"

#include <string>

#include "platform/engine/require.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/tween/tween.h"

namespace mnau::game {

using namespace platform;

void rodidlo_skript::update() {
  cas += engine()->time().delta();
  if (cas > kPerioda) {
    // Starting again from 0 drops the excess, so a long frame yields one ball and not several.
    cas = 0;
    vytvor_klbko();
  }
}

void rodidlo_skript::vytvor_klbko() {
  const std::string meno = "klbko_vzor" + std::to_string(nahoda);
  Node* vzor = &require_child(node(), meno, "the spawner has no yarn-ball template of this name");
  Random& r = engine()->random();
  Node& rodidlo = node();
  Node* klbko = instantiate(*vzor, rodidlo.parent(), true);
  Vec3 kde = rodidlo.position();
  klbko->set_position(Vec3(kde.x + r.range(-kRozptyl, kRozptyl), kde.y, 0));
  klbko->set_rotation(0);
  // The scale falls between 0.2 and 0.35, the same on all axes.
  const float s = kMierka + r.range(-0.1f, 0.05f);
  klbko->set_local_scale({s, s, s});
  klbko->set_parent(&rodidlo, true);
  klbko->set_active(true);
  nahoda = nahoda + 1 > 4 ? 1 : nahoda + 1;
  otvor_poklop();
}

void rodidlo_skript::otvor_poklop() {
  Node* poklop = node().find("poklop");
  if (!poklop) return;
  // Ends a flap still running and closes the hatch, so the new one starts from 0 and not from a
  // half-open angle.
  tween::cancel(*poklop);
  poklop->set_local_rotation(0);
  tween::rotate(*poklop, -70, 0.15f).ping_pong(2).guard(*this);
}

}  // namespace mnau::game
