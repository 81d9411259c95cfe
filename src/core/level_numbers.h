#pragma once
// The level-number rules every part of the game and its tools ask: how many levels there
// are, which layout a level plays, its food block and which levels offer a hint.
// Level 0 is the main menu's background level.
#include <string>

namespace mnau::game {

inline constexpr int kLevelCount = 600;
inline constexpr int kLayoutCount = 200;
inline constexpr int kBlockCount = kLevelCount / kLayoutCount;

// The layout a level plays: levels 1-200, 201-400 and 401-600 share layouts 1-200; 0 is 0.
constexpr int layout_of_level(int level) {
  if (level >= 2 * kLayoutCount + 1) return level - 2 * kLayoutCount;
  if (level >= kLayoutCount + 1) return level - kLayoutCount;
  return level;
}

// The food block: 1 for levels 1-200, 2 for 201-400, 3 for 401-600 (the menu level: 1).
constexpr int block_of_level(int level) {
  if (level > 2 * kLayoutCount) return 3;
  if (level > kLayoutCount) return 2;
  return 1;
}

// Food items to eat: one per block.
constexpr int food_count(int level) { return block_of_level(level); }

// Levels 4-200 offer a hint button; 1-3 and everything above 200 do not (0 keeps the
// scene's own).
constexpr bool has_hint_button(int level) { return level == 0 || (level >= 4 && level <= kLayoutCount); }

// A level's own hint may show by itself only in the first block.
constexpr bool may_show_hint(int level) { return level <= kLayoutCount; }

// Name of the level object (and of its file under levels/): "uroven001".."uroven200",
// "uroven000" for the menu level.
std::string level_object_name(int level);

}  // namespace mnau::game
