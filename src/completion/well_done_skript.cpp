#include "completion/well_done_skript.h"

#include "core/game.h"
#include "core/scene_lookup.h"

namespace mnau::game {

well_done_skript* well_done_skript::find() { return find_component<well_done_skript>("Canvas/well_done"); }

void well_done_skript::well_done_prid() {
  // A level is won once and never after it was lost.
  if (_game::well_done_vybehlo || _game::failed_vybehlo) return;
  _game::well_done_vybehlo = true;
  _game::kreslenie_dovolene = false;
}

}  // namespace mnau::game
