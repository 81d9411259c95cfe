#include "menus/scene_flow.h"

#include "core/menu.h"
#include "core/moje.h"
#include "core/scene_lookup.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"

namespace mnau::game {

using namespace platform;

void _menu::nacitaj_scenu_na_pozadi() {
  // The same scene again: the button only picks the level number and lets it in.
  SceneManager& scenes = engine()->scenes();
  asyncLoad = scenes.load_in_background(scenes.active().name());
  asyncLoad->allow_activation = false;
}

void _menu::continue_btn_click() {
  const int h = hrana_levelka;
  const int L = levelka;
  int dalsia = h < L - 1 ? h + 1 : L;
  // Past the last level the third block's opening stretch comes round again.
  if (dalsia == kLevelCount) dalsia = 421 + _moje::random_range(-20, 20);
  hrana_levelka = dalsia;
  spusti_nacitanu_scenu();
}

void _menu::home_btn_click() {
  hrana_levelka = 0;
  ukaz_home = true;
  spusti_nacitanu_scenu();
}

void _menu::restart_btn_click() {
  spusti_nacitanu_scenu();
  // The fresh scene reports how long the switch took.
  trvanie_prechodu = milisec_of_day();
}

void _menu::spusti_nacitanu_scenu() {
  scena_po_medziscene = "uroven" + zero_padded(levelka, 3);
  if (Node* cover = find_object("Canvas_zakrytie/zakrytie")) {
    // The opening fade may still be running; this cover's own fade replaces it.
    tween::cancel(*cover);
    tween::set_alpha(*cover, 1);
    cover->set_active(true);
    tween::alpha(*cover, 0, 0.1f).delay(0.1f).on_complete([c = Ref<Node>(cover)] {
      if (c) c->set_active(false);
    });
  }
  if (!asyncLoad) nacitaj_scenu_na_pozadi();
  asyncLoad->allow_activation = true;
}

void register_scene_flow_actions() {
  auto& a = UiActions::global();
  a.add<_menu>("continue_btn_click", &_menu::continue_btn_click);
  a.add<_menu>("home_btn_click", &_menu::home_btn_click);
  a.add<_menu>("restart_btn_click", &_menu::restart_btn_click);
  a.add<_menu>("spusti_nacitanu_scenu", &_menu::spusti_nacitanu_scenu);
}

}  // namespace mnau::game
