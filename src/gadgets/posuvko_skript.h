#pragma once
// posuvko_skript: a conveyor-like trigger zone that drives the cat ("macka1") or the
// first food item ("jedlo") along its own right-hand direction, so a turned pusher
// pushes the way it is turned. A cat whose soft body is held (kinematic) stays put.
// Only the latest entrant is tracked: when one of two leaves, pushing stops until
// something enters again.
#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/engine/math.h"
#include "platform/physics/collider.h"

namespace mnau::game {

class posuvko_skript : public platform::Component {
  MNAU_COMPONENT(posuvko_skript)
 public:
  int pocet_dotykov = 0;
  platform::Ref<platform::Collider2D> collider;
  float rychlost = 3;

  static void describe(platform::FieldTable<posuvko_skript>& t) { t.field("rychlost", &posuvko_skript::rychlost); }

  // The pusher's own x axis in the world, of length 1.
  platform::Vec2 smer() const;

  void on_trigger_enter(platform::Collider2D& other) override;
  void on_trigger_exit(platform::Collider2D& other) override;

 protected:
  void fixed_update() override;
};

}  // namespace mnau::game
