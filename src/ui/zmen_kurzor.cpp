#include "ui/zmen_kurzor.h"

#include "platform/engine/node.h"
#include "platform/ui/cursor.h"

namespace mnau::game {

using namespace platform;

void zmen_kurzor::velkost(float s) {
  if (!zmena_velkosti) return;
  Vec3 v = node().local_scale();
  node().set_local_scale({s, s, v.z});
}

void zmen_kurzor::on_pointer_enter(const PointerEvent&) {
  if (aktivovane) cursor::set(CursorShape::hand);
  velkost(1.05f);
}

void zmen_kurzor::on_pointer_exit(const PointerEvent&) {
  if (aktivovane) cursor::set(CursorShape::arrow);
  velkost(1);
}

void zmen_kurzor::on_disable() {
  // A control that goes away under the pointer must not leave the hand behind.
  cursor::set(CursorShape::arrow);
  velkost(1);
}

}  // namespace mnau::game
