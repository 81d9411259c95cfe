/*
 * Offsets a node from its starting local position by a share of posun that follows an accumulated
 * phase.
 */
#include "gadgets/kmitanie_skript.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"

namespace mnau::game {

using namespace platform;

// At t = 2.75 a loop gives 0.75, and there and back gives 2 - 1.5 = 0.5.
float kmitanie_skript::podiel(double t, bool slucka) {
  double f = t - std::floor(t);
  if (slucka) return static_cast<float>(f);
  return static_cast<float>(f < 0.5 ? 2 * f : 2 - 2 * f);
}

void kmitanie_skript::start() { zaklad_ = node().local_position(); }

void kmitanie_skript::update() {
  // Keeps the division below from a zero duration; the object then stays still.
  if (trvanie <= 0) return;
  faza_ += engine()->time().delta() / trvanie;
  const float k = podiel(faza_, slucka);
  node().set_local_position(zaklad_ + Vec3(posun * k, 0));
}

}  // namespace mnau::game
