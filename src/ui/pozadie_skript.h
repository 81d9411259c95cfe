#pragma once
// pozadie_skript: the level's backdrop, a picture "pozadieNN" and a scenery "pozoNNN"
// among the children of its container, chosen by the level number so that every five
// levels share one. The container follows the main camera and covers its view.
#include "platform/engine/component.h"

namespace mnau::game {

// The backdrop's game-wide state; a fresh start is a default-constructed copy.
struct BackdropState {
  bool cierna_farba = false;

  bool operator==(const BackdropState&) const = default;
};

class pozadie_skript : public platform::Component {
  MNAU_COMPONENT(pozadie_skript)
 public:
  // The chosen backdrop is dark (read by the hint drawing).
  static inline BackdropState state;
  static inline bool& cierna_farba = state.cierna_farba;

  // Size in world units, at a scale of 1, of the area every backdrop picture covers.
  platform::Vec2 velkost{24, 10};

  static void describe(platform::FieldTable<pozadie_skript>& t) { t.field("velkost", &pozadie_skript::velkost); }

  struct volba {
    int obrazok;  // 1-4
    int sceneria;  // 1-13
    bool tmava;
  };
  // The backdrop of level L (0: the menu).
  static volba pre_levelku(int L);

 protected:
  void start() override;
  void late_update() override;
};

// Back to a fresh start's backdrop state (the app's reset_game_state calls it).
inline void reset_ui_state() { pozadie_skript::state = BackdropState{}; }

}  // namespace mnau::game
