/*
 * Drives whatever entered the zone last. The trigger callbacks keep the touch count and the
 * tracked collider, and fixed_update reads them on each physics step. The cat and the food take
 * separate branches because one moves by a soft body and the other by a rigid body.
 */
#include "gadgets/posuvko_skript.h"

#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/physics/rigid_body.h"
#include "platform/softbody/soft_body.h"

namespace mnau::game {

using namespace platform;

namespace {
// Exact names: the second and third food items are not pushed.
bool je_macka(const Collider2D& c) { return c.name() == "macka1"; }
bool je_jedlo(const Collider2D& c) { return c.name() == "jedlo"; }
}  // namespace

// A pusher turned by 90 degrees gives (0, 1), so at the default rychlost of 3 the velocity is (0,
// 3).
Vec2 posuvko_skript::smer() const {
  float uhol = node().rotation() * kDeg2Rad;
  return {std::cos(uhol), std::sin(uhol)};
}

void posuvko_skript::on_trigger_enter(Collider2D& other) {
  if (!je_macka(other) && !je_jedlo(other)) return;
  log::info("iiiiiiiiiiii" + other.name());
  ++pocet_dotykov;
  collider = &other;
}

void posuvko_skript::on_trigger_exit(Collider2D& other) {
  if (!je_macka(other) && !je_jedlo(other)) return;
  --pocet_dotykov;
  collider = nullptr;
}

void posuvko_skript::fixed_update() {
  Collider2D* c = collider.get();
  if (!c) return;
  const Vec2 v = smer() * rychlost;
  if (je_macka(*c) && pocet_dotykov > 0) {
    log::info("posuvam");
    SoftBody* telo = c->node().get_component<SoftBody>();
    // The velocity is set rather than added to, so the speed does not build up while the cat stays
    // in the zone.
    if (telo && !telo->is_kinematic()) telo->set_linear_velocity(v);
  } else if (je_jedlo(*c)) {
    if (RigidBody2D* rb = c->attached_rigidbody()) rb->set_velocity(v);
  }
}

}  // namespace mnau::game
