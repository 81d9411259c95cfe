/*
 * Answers the pointer with sounds, a tint, an enlargement and the hand cursor. start() copies the
 * settings from the moj_btn_vlastnosti beside it and records the original look; entering applies
 * the changed look, and leaving or clicking restores the recorded one. That look is taken once, so
 * a colour or scale set by other code later is overwritten at the next restore if the matching
 * option is on.
 */
#include "ui/moj_btn_skript.h"

#include "audio/play_sound.h"
#include "platform/engine/node.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "ui/set_cursor.h"

namespace mnau::game {

using namespace platform;

void moj_btn_skript::start() {
  // Either lookup may find nothing, so each use below checks first.
  ps = PlaySound::find();
  sc = set_cursor::on_main_camera();
  const auto* v = get_component<moj_btn_vlastnosti>();
  if (!v) return;  // both sounds, no tint, no enlargement
  zvuk_over = v->zvuk_over;
  zvuk_click = v->zvuk_click;
  zmen_farbu = v->zmen_farbu;
  zmen_scale = v->zmen_scale;
  povodna_scale = {node().local_scale().x, node().local_scale().y};
  nova_farba = v->zmenena_farba;
  nova_scale = v->zmenena_scale;
  if (const auto* img = get_component<Image>()) povodna_farba = img->color();
}

// A control without a Button counts as pressable.
bool moj_btn_skript::da_sa_stlacit() const {
  const auto* b = get_component<Button>();
  return !b || b->interactable;
}

void moj_btn_skript::on_pointer_enter(const PointerEvent&) {
  if (zvuk_over && ps) ps->zahraj_shot("button_over");
  if (zmen_farbu)
    if (auto* img = get_component<Image>()) img->set_color(nova_farba);
  // Multiplies the recorded scale, not the current one, so repeated entries do not add up: 1 with
  // a factor of 1.2 stays at 1.2. The z scale is left as it is.
  if (zmen_scale)
    node().set_local_scale({povodna_scale.x * nova_scale, povodna_scale.y * nova_scale, node().local_scale().z});
  // The hand promises a press: a control that cannot be pressed keeps the arrow.
  if (sc && da_sa_stlacit()) sc->ruka_zapni();
}

void moj_btn_skript::on_pointer_exit(const PointerEvent&) {
  vrat_vzhlad();
  if (sc) sc->ruka_vypni();
}

void moj_btn_skript::on_pointer_click(const PointerEvent&) {
  if (zvuk_click && ps) ps->zahraj_shot("button_click");
  // The look goes back while the pointer is still over the control; the hand stays until the exit.
  vrat_vzhlad();
}

void moj_btn_skript::vrat_vzhlad() {
  if (zmen_farbu)
    if (auto* img = get_component<Image>()) img->set_color(povodna_farba);
  if (zmen_scale) node().set_local_scale({povodna_scale.x, povodna_scale.y, node().local_scale().z});
}

}  // namespace mnau::game
