/*
 * Runs the developer panel: repeated clicks slide it in, and the text in its field picks a level
 * to jump to. A jump parses that text, sets both the progress and the level to play, saves, and
 * lets the next scene in. Content reaches these methods through the names registered with
 * UiActions, so a renamed action must change on both sides.
 */
#include "menus/cheat_menu.h"

#include <charconv>

#include "core/menu.h"
#include "core/moje.h"
#include "menus/hud_fps.h"
#include "menus/panel_motion.h"
#include "menus/scene_flow.h"
#include "platform/engine/log.h"
#include "platform/engine/require.h"
#include "platform/services/app_services.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/fps_counter.h"
#include "platform/ui/text_input_field.h"

namespace mnau::game {

using namespace platform;

namespace {
constexpr int kTapsToOpen = 5;
constexpr float kCheatOut = -1600;
}  // namespace

std::optional<int> cislo_levelky(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // std::from_chars would accept a minus sign, so the first character must be a digit; text that
  // was only spaces ends here too.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // "12a" stops before the end and a number too big for int sets ec, so both are refused.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (n < 1 || n > kLevelCount) return std::nullopt;
  return n;
}

void _menu::cheat_click() {
  // Four clicks only count; the fifth clears the count and opens the panel.
  if (++pocet_cheat_clickov < kTapsToOpen) return;
  pocet_cheat_clickov = 0;
  cheat_menu_prid();
}

void _menu::cheat_menu_prid() {
  panel_in(*cheat_menu);
  tween::move_anchored_x(*cheat_menu, 0, 0.8f);
}

void _menu::cheat_menu_odid() { panel_out(*cheat_menu, kCheatOut, 0.2f); }

void _menu::cheatuj_levelku() {
  auto* field = &require_component<TextInputField>(require_child(*cheat_menu, "cislo_lev"));
  std::optional<int> L = cislo_levelky(field->text());
  if (!L) {
    // Nothing is unlocked, saved or started; the developer sees why.
    _moje::infoska("\"" + field->text() + "\" is not a level (1 - " + std::to_string(kLevelCount) + ")");
    return;
  }
  levelka = *L;
  hrana_levelka = *L;
  // Saved after both assignments. The jump can also lower the progress: entering 5 at level 40
  // locks 6 to 40 again.
  uloz_hru();
  spusti_nacitanu_scenu();
  _moje::infoska("levelka = " + std::to_string(*L));
}

void _menu::ukaz_hudfps() {
  hud_fps::ukaz_hudfps = !hud_fps::ukaz_hudfps;
  if (auto* fps = node().get_component<FpsCounter>()) fps->set_enabled(hud_fps::ukaz_hudfps);
}

void _menu::exituj() { AppServices::of(*engine()).quit(); }

void register_cheat_menu_actions() {
  auto& a = UiActions::global();
  a.add<_menu>("cheat_click", &_menu::cheat_click);
  a.add<_menu>("cheat_menu_prid", &_menu::cheat_menu_prid);
  a.add<_menu>("cheat_menu_odid", &_menu::cheat_menu_odid);
  a.add<_menu>("cheatuj_levelku", &_menu::cheatuj_levelku);
  a.add<_menu>("ukaz_hudfps", &_menu::ukaz_hudfps);
  a.add<_menu>("exituj", &_menu::exituj);
}

}  // namespace mnau::game
