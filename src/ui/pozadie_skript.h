#pragma once
// The level backdrop picker's game-wide flag: dark lines on a light backdrop.
namespace mnau::game {

// The interface's game-wide state; a fresh start is a default-constructed copy.
struct BackdropState {
  bool cierna_farba = false;

  bool operator==(const BackdropState&) const = default;
};

class pozadie_skript {
 public:
  static inline BackdropState state;
  static inline bool& cierna_farba = state.cierna_farba;
};

// Back to a fresh start's interface state (the app's reset_game_state calls it).
inline void reset_ui_state() { pozadie_skript::state = BackdropState{}; }

}  // namespace mnau::game
