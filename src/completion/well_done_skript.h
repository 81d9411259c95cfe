#pragma once
// well_done_skript: the level-complete panel "Canvas/well_done" - evaluates and
// records a won level and runs the win presentation.
#include "platform/engine/component.h"

namespace mnau::game {

class well_done_skript : public platform::Component {
  MNAU_COMPONENT(well_done_skript)
 public:
  static inline int pocet_hviezd = 0;
  static inline bool hviezda1_ziskana = false;
  static inline bool hviezda2_ziskana = false;
  static inline bool hviezda3_ziskana = false;
  static inline bool konfety_vystrelene = false;

  // The component of the running game scene's panel, or nullptr.
  static well_done_skript* find();

  // The cat has eaten the last food item.
  void well_done_prid();
};

}  // namespace mnau::game
