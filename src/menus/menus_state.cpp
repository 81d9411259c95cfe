/*
 * Assigns in place, so the reference hud_fps::ukaz_hudfps stays bound and reads false.
 */
#include "menus/menus_state.h"

#include "menus/hud_fps.h"

namespace mnau::game {

void reset_menus_state() { hud_fps::state = MenusState{}; }

}  // namespace mnau::game
