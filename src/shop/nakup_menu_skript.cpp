/*
 * Slides the daily gift panel in and out, pays the reward on the way out and shows or hides the
 * gift control. The two components meet only in the shared static state: a new day sets the
 * waiting flag, darcek_skript compares it with its child on every update, and closing the panel
 * clears it. start() has to resolve the panel before either slide runs, since both dereference it.
 */
#include "shop/nakup_menu_skript.h"

#include "audio/play_sound.h"
#include "core/menu.h"
#include "core/scene_lookup.h"
#include "menus/level_select.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"

namespace mnau::game {

using namespace platform;

namespace {

constexpr float kPanelIn = 0;
constexpr float kPanelOut = 2500;

}  // namespace

void nakup_menu_skript::start() { daily_menu = &require_object("Canvas_nakup/daily_menu"); }

void nakup_menu_skript::daily_menu_prid() {
  daily_menu->set_active(true);
  tween::move_anchored_x(*daily_menu, kPanelIn, 0.1f);
  // A menu scene of its own would swap its main menu for the level select; the game
  // scene keeps its menus where they are.
  if (engine()->scenes().active().name() != "_menu" || _menu::levelky_ukazane) return;
  if (PlaySound* ps = PlaySound::find()) ps->zahraj_shot("respawn");
  if (_menu* m = menu_na_kamere()) {
    m->menu_odid();
    m->levelky_prid();
  }
}

void nakup_menu_skript::daily_menu_odid() {
  tween::move_anchored_x(*daily_menu, kPanelOut, 0.1f);
  state.darcek_caka = false;
  // A positive amount waits one second before the count-up, so the balance changes and is saved
  // only then.
  _menu::pripocitaj_a_animuj_nakupene_peniaze(kOdmena);
}

void darcek_skript::start() { krabica = &require_child(node(), "krabica"); }

void darcek_skript::update() {
  const bool ukaz = nakup_menu_skript::darcek_caka();
  // Written only on a difference, so an unchanged gift is left alone.
  if (krabica->active_self() != ukaz) krabica->set_active(ukaz);
}

void reset_shop_state() { nakup_menu_skript::state = DailyGiftState{}; }

void register_daily_actions() {
  auto& a = UiActions::global();
  a.add<nakup_menu_skript>("daily_menu_prid", &nakup_menu_skript::daily_menu_prid);
  a.add<nakup_menu_skript>("daily_menu_odid", &nakup_menu_skript::daily_menu_odid);
}

}  // namespace mnau::game
