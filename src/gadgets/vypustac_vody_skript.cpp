/*
 * A button that the cat sets off by touch. on_trigger_enter filters by name and hands over to
 * vypusti_vodu, which picks the effect from the words in the target's name: water sinks, a laser
 * is switched off. Either way the button itself is pressed down.
 */
#include "gadgets/vypustac_vody_skript.h"

#include "audio/play_sound.h"
#include "gadgets/nazov.h"
#include "platform/engine/log.h"
#include "platform/physics/collider.h"
#include "platform/tween/tween.h"

namespace mnau::game {

using namespace platform;

void vypustac_vody_skript::start() {
  ps = PlaySound::find();
  // Faulty content: the button is left without a target and does nothing useful.
  if (!voda) log::error("<color=red>POZOR!!!! nezadefinovana voda!!!!</color>");
}

void vypustac_vody_skript::on_trigger_enter(Collider2D& other) {
  if (vypustac_stlaceny || !nazov_obsahuje(other.name(), "macka")) return;
  vypusti_vodu();
}

void vypustac_vody_skript::vypusti_vodu() {
  // Set before the target is looked at, so later touches are ignored even when there is no target.
  vypustac_stlaceny = true;
  log::info("vypustam vodu");
  Node* ciel = voda.get();
  if (!ciel) return;
  // Both tests: a target named with both words gets both effects.
  if (nazov_obsahuje(ciel->name(), "voda")) {
    if (ps) {
      ps->zahraj_shot("flush_button");
      Ref<PlaySound> p = ps;
      tween::delayed_call(kOneskorenieSplachnutia, [p] {
        if (PlaySound* s = p.get()) s->zahraj_shot("flush");
      }).guard(*this);
    }
    zatlac_tlacidlo();
    // The end height is fixed now: water at y = 1 with posun_vody at 4 sinks to -3.
    tween::move_y(*ciel, ciel->position().y - posun_vody, kCasVody);
  }
  if (nazov_obsahuje(ciel->name(), "laser")) {
    if (ps) ps->zahraj_shot("flush_button");
    zatlac_tlacidlo();
    ciel->set_active(false);
  }
}

void vypustac_vody_skript::zatlac_tlacidlo() {
  tween::move_y(node(), node().position().y - kPosunTlacidla, kCasTlacidla);
}

}  // namespace mnau::game
