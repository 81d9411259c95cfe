#pragma once
// set_alpha: makes an element transparent when it starts (to be faded in later).
#include "platform/engine/component.h"

namespace mnau::game {

class set_alpha : public platform::Component {
  MNAU_COMPONENT(set_alpha)
 public:
  float alpha = 0;
  bool vratane_deti = true;

  static void describe(platform::FieldTable<set_alpha>& t) {
    t.field("alpha", &set_alpha::alpha).field("vratane_deti", &set_alpha::vratane_deti);
  }

  // An interface image goes to 0, keeping its colour; otherwise the object and all
  // under it go to `alpha` (or, without vratane_deti, its own sprite to 0).
  void nastav_alfu();

 protected:
  void start() override { nastav_alfu(); }
};

}  // namespace mnau::game
