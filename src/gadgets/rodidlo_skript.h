#pragma once
// rodidlo_skript: a spawner that drops a yarn ball every 3 s (the first 1 s after the
// level starts), copying its inactive templates "klbko_vzor1".."klbko_vzor4" in the
// order 3, 4, 1, 2, 3, ... at a random spot up to 2 units left or right of itself, at a
// random size. An optional child "poklop" (the hatch) flaps open for each ball.
#include "platform/engine/component.h"
#include "platform/engine/fields.h"

namespace mnau::game {

class rodidlo_skript : public platform::Component {
  MNAU_COMPONENT(rodidlo_skript)
 public:
  float cas = 2;
  int nahoda = 3;

  static constexpr float kPerioda = 3;
  static constexpr float kRozptyl = 2;
  static constexpr float kMierka = 0.3f;

  static void describe(platform::FieldTable<rodidlo_skript>& t) {
    t.field("cas", &rodidlo_skript::cas).field("nahoda", &rodidlo_skript::nahoda);
  }

  // Drops one ball from template `nahoda` and moves on to the next template.
  void vytvor_klbko();

 protected:
  void update() override;

 private:
  void otvor_poklop();
};

}  // namespace mnau::game
