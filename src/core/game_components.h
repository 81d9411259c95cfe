#pragma once
// The game's side of start-up: its component types and how a run starts at a level.
namespace mnau::game {

inline constexpr const char* kGameScene = "_game9";

// Makes every game component type known to content.
void register_components();
// A fresh start of the game state with the game scene playing this level (0: menu).
void start_at_level(int level);

}  // namespace mnau::game
