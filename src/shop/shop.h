#pragma once
// The shops for line styles and cat skins: their operations are _menu's (declared in
// core/menu.h, defined here); this header holds what the scene binds besides them.
#include "platform/engine/component.h"

namespace mnau::game {

// On every item of a shop grid: a click hands the item to the main camera's _menu,
// to the line shop for "ciara.." and to the cat shop for "macka..".
class item_klik_skript : public platform::Component {
  MNAU_COMPONENT(item_klik_skript)
 public:
  static void describe(platform::FieldTable<item_klik_skript>&) {}
  void on_pointer_click(const platform::PointerEvent&) override;
};

// Makes the shop operations bindable from content.
void register_shop_actions();

}  // namespace mnau::game
