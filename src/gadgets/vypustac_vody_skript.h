#pragma once
// vypustac_vody_skript: a drain button (a trigger) that the cat presses by touching it.
// It works once per level play: it sinks into the floor and acts on its target `voda`
// by the target's name - water ("voda") sinks out of the way over 3 s, a laser
// ("laser") goes off at once.
#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/engine/node.h"

namespace mnau::game {

class PlaySound;

class vypustac_vody_skript : public platform::Component {
  MNAU_COMPONENT(vypustac_vody_skript)
 public:
  bool vypustac_stlaceny = false;
  platform::Ref<platform::Node> voda;
  float posun_vody = 3;
  platform::Ref<PlaySound> ps;

  static constexpr float kPosunTlacidla = 0.45f;
  static constexpr float kCasTlacidla = 0.75f;
  static constexpr float kCasVody = 3;
  static constexpr float kOneskorenieSplachnutia = 0.1f;

  static void describe(platform::FieldTable<vypustac_vody_skript>& t) {
    t.field("voda", &vypustac_vody_skript::voda).field("posun_vody", &vypustac_vody_skript::posun_vody);
  }

  // Presses the button: the effect on `voda` described above.
  void vypusti_vodu();
  void on_trigger_enter(platform::Collider2D& other) override;

 protected:
  void start() override;

 private:
  void zatlac_tlacidlo();
};

}  // namespace mnau::game
