#pragma once
// odpratavac_skript: a soft body that clears off. Once cas_do_odchodu seconds have
// passed it is pushed horizontally away from the cat whenever it is nearly at rest
// (speed below 3), and it never stops doing so.
#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/engine/node.h"

namespace mnau::game {

class odpratavac_skript : public platform::Component {
  MNAU_COMPONENT(odpratavac_skript)
 public:
  float cas_do_odchodu = 10;
  float cas = 0;
  platform::Ref<platform::Node> macka1;

  static constexpr float kPokojnaRychlost = 3;
  static constexpr float kSila = 100;

  static void describe(platform::FieldTable<odpratavac_skript>& t) {
    t.field("cas_do_odchodu", &odpratavac_skript::cas_do_odchodu);
  }

 protected:
  void start() override;
  void fixed_update() override;

 private:
  // "macka1" under this object's grandparent (the level object).
  platform::Node* najdi_macku() const;
};

}  // namespace mnau::game
