#include "ui/zmen_kurzor.h"

#include "platform/engine/node.h"
#include "platform/ui/cursor.h"
#include "ui/set_cursor.h"

namespace mnau::game {

using namespace platform;

void zmen_kurzor::velkost(float s) {
  if (!zmena_velkosti) return;
  Vec3 v = node().local_scale();
  node().set_local_scale({s, s, v.z});
}

namespace {
// Through the main camera's set_cursor (its picture), or the system's hand without one.
void ruka(bool on) {
  if (set_cursor* sc = set_cursor::on_main_camera())
    on ? sc->ruka_zapni() : sc->ruka_vypni();
  else
    cursor::set(on ? CursorShape::hand : CursorShape::arrow);
}
}  // namespace

void zmen_kurzor::on_pointer_enter(const PointerEvent&) {
  if (aktivovane) ruka(true);
  velkost(1.05f);
}

void zmen_kurzor::on_pointer_exit(const PointerEvent&) {
  if (aktivovane) ruka(false);
  velkost(1);
}

void zmen_kurzor::on_disable() {
  // A control that goes away under the pointer must not leave the hand behind.
  ruka(false);
  velkost(1);
}

}  // namespace mnau::game
