#include "gadgets/odpratavac_skript.h"

#include "platform/engine/engine.h"
#include "platform/softbody/soft_body.h"

namespace mnau::game {

using namespace platform;

Node* odpratavac_skript::najdi_macku() const {
  Node* rodic = node().parent();
  Node* uroven = rodic ? rodic->parent() : nullptr;
  return uroven ? uroven->find("macka1") : nullptr;
}

void odpratavac_skript::start() { macka1 = najdi_macku(); }

void odpratavac_skript::fixed_update() {
  cas += engine()->time().fixed_delta();
  // The level places its cat a moment after the level's objects start: look again
  // until it is there.
  if (!macka1) macka1 = najdi_macku();
  SoftBody* telo = get_component<SoftBody>();
  Node* macka = macka1.get();
  if (!telo || !macka || cas <= cas_do_odchodu) return;
  if (telo->velocity().length() >= kPokojnaRychlost) return;
  const float s = node().position().x >= macka->position().x ? 1.0f : -1.0f;
  telo->add_force({kSila * s, 0});
}

}  // namespace mnau::game
