#pragma once
// nastavovac_jelly: tunes the soft body on its object when it starts - the mass and
// shape-matching multiplier of every point mass, the stiffness and damping of every
// spring - so a template's feel is set in one place.
#include "platform/engine/component.h"
#include "platform/engine/fields.h"

namespace mnau::game {

class nastavovac_jelly : public platform::Component {
  MNAU_COMPONENT(nastavovac_jelly)
 public:
  float mass = 3;
  float multiplier = 2;
  float stiffness = 600;
  float damping = 80;

  static void describe(platform::FieldTable<nastavovac_jelly>& t) {
    t.field("mass", &nastavovac_jelly::mass)
        .field("multiplier", &nastavovac_jelly::multiplier)
        .field("stiffness", &nastavovac_jelly::stiffness)
        .field("damping", &nastavovac_jelly::damping);
  }

  // Writes the values into the soft body now (start() does it once).
  void nastav();

 protected:
  void start() override { nastav(); }
};

}  // namespace mnau::game
