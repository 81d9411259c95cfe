#pragma once
// funny_tween: a looping scale wiggle (or a slow circling) that draws the eye to an
// element. The type picks the animation; code adds it at run time to the restart button
// of a level run out of ink and to the newest level's button.
#include "platform/engine/component.h"

namespace mnau::game {

class funny_tween : public platform::Component {
  MNAU_COMPONENT(funny_tween)
 public:
  float rychlost = 0.75f;
  int typ_animacie = 1;
  float pociatocna_scale = 1;

  static void describe(platform::FieldTable<funny_tween>& t) {
    t.field("rychlost", &funny_tween::rychlost)
        .field("typ_animacie", &funny_tween::typ_animacie)
        .range(0, 6)
        .field("pociatocna_scale", &funny_tween::pociatocna_scale);
  }

 protected:
  void start() override;
};

}  // namespace mnau::game
