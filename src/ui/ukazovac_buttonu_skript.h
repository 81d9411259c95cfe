#pragma once
// ukazovac_buttonu_skript: hides an element until the player has reached a level or a
// star total (checked when the scene starts).
#include "platform/engine/component.h"

namespace mnau::game {

class ukazovac_buttonu_skript : public platform::Component {
  MNAU_COMPONENT(ukazovac_buttonu_skript)
 public:
  platform::Ref<platform::Node> target;
  int min_levelka = 0;
  int min_stars = 0;

  static void describe(platform::FieldTable<ukazovac_buttonu_skript>& t) {
    t.field("target", &ukazovac_buttonu_skript::target)
        .field("min_levelka", &ukazovac_buttonu_skript::min_levelka)
        .field("min_stars", &ukazovac_buttonu_skript::min_stars);
  }

  // Whether an element with these thresholds stays hidden for this progress.
  static bool skryte(int min_levelka, int min_stars, int levelka, int stars);

 protected:
  void start() override;
};

}  // namespace mnau::game
