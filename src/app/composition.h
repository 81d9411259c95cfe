#pragma once
// The composition root: the game's component types, the reset of every folder's
// game-wide state and how a run starts at a level. Only the app (and tests, tools and
// benchmarks that start the game as the app does) include this.
namespace mnau::game {

// Makes every game component type known to content.
void register_components();
// Back to the values of a fresh start of the game: each folder's own reset, all of them
// (tests start every case here).
void reset_game_state();
// A fresh start of the game state with the game scene playing this level (0: menu).
void start_at_level(int level);

}  // namespace mnau::game
