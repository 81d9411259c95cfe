#pragma once
// zmen_kurzor: the hand cursor while the pointer is over a control that can be used
// (`aktivovane`), optionally with a slight enlargement.
#include "platform/engine/component.h"

namespace mnau::game {

class zmen_kurzor : public platform::Component {
  MNAU_COMPONENT(zmen_kurzor)
 public:
  bool aktivovane = true;
  bool zmena_velkosti = false;

  static void describe(platform::FieldTable<zmen_kurzor>& t) {
    t.field("aktivovane", &zmen_kurzor::aktivovane).field("zmena_velkosti", &zmen_kurzor::zmena_velkosti);
  }

  void on_pointer_enter(const platform::PointerEvent&) override;
  void on_pointer_exit(const platform::PointerEvent&) override;

 protected:
  void on_disable() override;

 private:
  void velkost(float s);
};

}  // namespace mnau::game
