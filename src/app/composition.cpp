/*
 * Ties the game's folders together for a program that starts the game: it enters component types
 * in the global type registry, puts game-wide state back to its starting values and picks the
 * level to play. Registration and state are separate steps. start_at_level resets the state but
 * does not call register_components, so the caller has to register the types itself before loading
 * content that uses them. The chosen level is handed on through static members of _menu, which the
 * reset has to precede.
 */
#include "app/composition.h"

#include "ads/ogury_skript.h"
#include "ads/rewarded_btn_skript.h"
#include "audio/audio_state.h"
#include "audio/play_sound.h"
#include "audio/player_prefs.h"
#include "cat/macka_controller.h"
#include "cat/nastavovac_jelly.h"
#include "cat/sticky.h"
#include "cat/wobble_zvuk.h"
#include "completion/well_done_skript.h"
#include "core/game.h"
#include "core/menu.h"
#include "core/moje.h"
#include "core/singleton.h"
#include "core/uroven_hodnoty.h"
#include "drawing/awesome_2d_camera.h"
#include "drawing/ceruzka_skript.h"
#include "drawing/draw_line.h"
#include "drawing/dotyk_skript.h"
#include "drawing/hints.h"
#include "drawing/line_skript.h"
#include "gadgets/hranice_skript.h"
#include "gadgets/ignoruj_koliziu.h"
#include "gadgets/kmitanie_skript.h"
#include "gadgets/laser_skript.h"
#include "gadgets/odpratavac_skript.h"
#include "gadgets/posuvko_skript.h"
#include "gadgets/rodidlo_skript.h"
#include "gadgets/vypustac_vody_skript.h"
#include "menus/level_select.h"
#include "menus/preloader.h"
#include "menus/menus_state.h"
#include "menus/scene_flow.h"
#include "platform/engine/fields.h"
#include "progress/progress.h"
#include "shop/nakup_menu_skript.h"
#include "shop/shop.h"
#include "ui/funny_tween.h"
#include "ui/moj_btn_skript.h"
#include "ui/pozadie_skript.h"
#include "ui/zmen_kurzor.h"
#include "ui/prisposob_platno.h"
#include "ui/set_alpha.h"
#include "ui/set_cursor.h"
#include "ui/sprite_nahoda.h"
#include "ui/ukazovac_buttonu_skript.h"

namespace mnau::game {

// Types get in by two routes: directly through r.add, or through a folder's own register function,
// which is called without r. A new component type needs one of the two, or content cannot refer to
// it.
void register_components() {
  auto& r = platform::TypeRegistry::global();
  r.add<_menu>();
  r.add<_game>();
  r.add<uroven_hodnoty>();
  r.add<singleton>();
  r.add<PlaySound>();
  r.add<Awesome2DCamera>();
  r.add<DrawLine>();
  r.add<dotyk_skript>();
  r.add<line_skript>();
  r.add<funny_tween>();
  r.add<zmen_kurzor>();
  r.add<levelka_klik_skript>();
  r.add<priprava_stran>();
  r.add<preloader_skript>();
  r.add<load_scene>();
  r.add<well_done_skript>();
  r.add<macka_controller>();
  r.add<Sticky>();
  r.add<nastavovac_jelly>();
  r.add<wobble_zvuk>();
  r.add<laser_skript>();
  r.add<vypustac_vody_skript>();
  r.add<posuvko_skript>();
  r.add<rodidlo_skript>();
  r.add<odpratavac_skript>();
  r.add<hranice_skript>();
  r.add<ignoruj_koliziu>();
  r.add<kmitanie_skript>();
  register_progress_actions();
  register_completion_actions();
  register_scene_flow_actions();
  register_moje_actions();
  register_level_select_actions();
  register_menu_panel_actions();
  register_cheat_menu_actions();
  register_shop_actions();
  register_daily_actions();
  r.add<item_klik_skript>();
  r.add<nakup_menu_skript>();
  r.add<darcek_skript>();
  r.add<moj_btn_skript>();
  r.add<moj_btn_vlastnosti>();
  r.add<set_cursor>();
  r.add<set_alpha>();
  r.add<ukazovac_buttonu_skript>();
  r.add<sprite_nahoda>();
  r.add<pozadie_skript>();
  r.add<prisposob_platno>();
  r.add<player_prefs>();
  r.add<prepni_button>();
  register_volume_actions();
  r.add<ogury_skript>();
  register_ads_actions();
  r.add<rewarded_btn_skript>();
  r.add<ceruzka_skript>();
  register_hint_actions();
}

// A folder that gains game-wide state needs its reset called from here, or values left by one test
// case carry over into the next.
void reset_game_state() {
  reset_core_state();
  reset_drawing_state();
  reset_cat_state();
  reset_completion_state();
  reset_ui_state();
  reset_menus_state();
  reset_shop_state();
  reset_audio_state();
  reset_ads_state();
}

void start_at_level(int level) {
  // The reset comes first because it restores fresh-start values; run after the assignments below,
  // it could wipe out the chosen level.
  reset_game_state();
  // Stored as given, with no range check. Level 0 makes ukaz_home true below; level 7, or a
  // negative number, makes it false.
  _menu::hrana_levelka = level;
  // A run that starts in a level stays there; only the menu brings the main menu in.
  _menu::ukaz_home = level == 0;
}

}  // namespace mnau::game
