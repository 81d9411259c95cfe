// The rules over core's game-wide state: the owned-item choices read from it, and the
// reset to a fresh start.
#include <algorithm>

#include "core/game.h"
#include "core/menu.h"
#include "core/moje.h"
#include "core/singleton.h"

namespace mnau::game {

namespace {
// Items of each kind are numbered 1 to 9 and item 1 is always owned. A character that
// names no item (a damaged save) is passed over, so the selection always has a template.
int last_digit(const std::string& owned) {
  auto it = std::find_if(owned.rbegin(), owned.rend(), [](char c) { return c >= '1' && c <= '9'; });
  return it == owned.rend() ? 1 : *it - '0';
}
}  // namespace

int _menu::typ_macky() { return last_digit(kupene_macky); }
int _menu::typ_ciary() { return last_digit(kupene_ciary); }

void reset_core_state() {
  _menu::state = MenuState{};
  _game::state = RunningLevelState{};
  _moje::state = DevLogState{};
  singleton::state = PersistentRootState{};
}

}  // namespace mnau::game
