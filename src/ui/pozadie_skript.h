#pragma once
// The level backdrop picker's game-wide flag: dark lines on a light backdrop.
namespace mnau::game {

class pozadie_skript {
 public:
  static inline bool cierna_farba = false;
};

}  // namespace mnau::game
