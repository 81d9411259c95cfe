// The main menu group and the options and how-to-play panels: tweens of their anchored
// positions. A panel that has gone out is also hidden, so a screen wider than the
// panel's resting place never shows it at the edge.
#include "core/game.h"
#include "core/menu.h"
#include "menus/panel_motion.h"
#include "menus/scene_flow.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"

namespace mnau::game {

using namespace platform;

namespace {

constexpr float kOptionsOut = -1600;
constexpr float kHowOut = -3200;

// The button row stands off-centre when only the line shop's button is there, so the
// visible buttons stay centred.
float button_row_x(const Node* macka_btn, const Node* ciara_btn) {
  return !macka_btn->active_self() && ciara_btn->active_self() ? 85.0f : 0.0f;
}

// Background dims in again from nothing every time its panel comes in.
void dim_in(Node& background) {
  tween::set_alpha(background, 0);
  tween::alpha(background, 0.5f, 0.5f).delay(0.4f);
}

}  // namespace

void _menu::menu_prid() {
  ukaz_home = false;
  pauza = 0.25f;
  tween::move_anchored_y(*tit1, 0, pauza).ease(Ease::quad_in);
  tween::move_anchored_y(*play1, -249, pauza).ease(Ease::quad_in);
  tween::move_anchored_y(*buttons_menu, -520, pauza).ease(Ease::quad_in);
  tween::move_anchored_y(*developed, 7, pauza).ease(Ease::quad_in);
  buttons_menu->set_anchored_position({button_row_x(macka_btn.get(), ciara_btn.get()), buttons_menu->anchored_position().y});
  game_ui->set_active(false);
}

void _menu::menu_odid() {
  tween::move_anchored_y(*play1, -1300, 0.15f).ease(Ease::quad_in);
  tween::move_anchored_y(*tit1, 600, 0.15f).ease(Ease::quad_in);
  tween::move_anchored_y(*developed, -300, 0.15f).ease(Ease::quad_in);
  // Above the top edge: 1600 reference pixels, in the screen's own pixels.
  float scale = 1;
  if (Canvas* c = UiLayout::root_canvas_of(*buttons_menu)) scale = c->scale();
  tween::move_y(*buttons_menu, 1600 * scale, 0.15f).ease(Ease::quad_in);
}

void _menu::options_menu_prid() {
  how_menu_odid();
  _game::kreslenie_pozastavene = true;
  options_menu_prislo = true;
  panel_in(*options_menu);
  dim_in(*options_poz);
  tween::move_anchored_x(*options_menu, 0, 0.75f).ease(Ease::elastic_out);
}

void _menu::options_menu_odid() {
  if (!_game::well_done_vybehlo && !_game::failed_vybehlo) _game::kreslenie_pozastavene = false;
  options_menu_prislo = false;
  panel_out(*options_menu, kOptionsOut, 0.25f);
}

void _menu::how_menu_prid() {
  _game::kreslenie_pozastavene = true;
  panel_in(*how_menu);
  dim_in(*how_poz);
  tween::move_anchored_x(*how_menu, 0, 0.75f).ease(Ease::elastic_out);
}

void _menu::how_menu_odid() {
  _game::kreslenie_pozastavene = false;
  panel_out(*how_menu, kHowOut, 0.25f);
}

void register_menu_panel_actions() {
  auto& a = UiActions::global();
  a.add<_menu>("menu_prid", &_menu::menu_prid);
  a.add<_menu>("menu_odid", &_menu::menu_odid);
  a.add<_menu>("options_menu_prid", &_menu::options_menu_prid);
  a.add<_menu>("options_menu_odid", &_menu::options_menu_odid);
  a.add<_menu>("how_menu_prid", &_menu::how_menu_prid);
  a.add<_menu>("how_menu_odid", &_menu::how_menu_odid);
}

}  // namespace mnau::game
