#pragma once
// The frame-rate read-out's switch: it stays on across scene loads once a developer
// control has turned it on.
namespace mnau::game {

// The menus' game-wide state; a fresh start is a default-constructed copy.
struct MenusState {
  bool ukaz_hudfps = false;

  bool operator==(const MenusState&) const = default;
};

struct hud_fps {
  static inline MenusState state;
  static inline bool& ukaz_hudfps = state.ukaz_hudfps;
};

}  // namespace mnau::game
