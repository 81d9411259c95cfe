// The rules over core's game-wide state: the owned-item choices read from it, and the
// reset to a fresh start.
#include "core/game.h"
#include "core/menu.h"
#include "core/moje.h"
#include "core/singleton.h"

namespace mnau::game {

namespace {
int last_digit(const std::string& owned) {
  // The owned-items strings are built only from digits, starting from "1".
  return owned.empty() ? 1 : owned.back() - '0';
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
