#pragma once
// dotyk_skript: counts the colliders inside this object's trigger. On the blocked-stroke
// capsule "kapsla" it shows the capsule only where the blocked way overlaps something.
#include "platform/engine/component.h"

namespace mnau::game {

class dotyk_skript : public platform::Component {
  MNAU_COMPONENT(dotyk_skript)
 public:
  int pocet_dotykov = 0;

  static void describe(platform::FieldTable<dotyk_skript>& t) {
    t.field("pocet_dotykov", &dotyk_skript::pocet_dotykov).range(0, 1000);
  }

  void on_trigger_enter(platform::Collider2D& other) override;
  void on_trigger_exit(platform::Collider2D& other) override;

 protected:
  void update() override;
};

}  // namespace mnau::game
