#pragma once
// Game-wide state of the menus, back to a fresh start of the game.
namespace mnau::game {

void reset_menus_state();

}  // namespace mnau::game
