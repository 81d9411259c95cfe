#pragma once
// _game: one level's life inside the game scene - placing the cat, the failed panel,
// and freezing the game.
#include "platform/engine/component.h"
#include "platform/engine/node.h"

namespace mnau::game {

class PlaySound;

class _game : public platform::Component {
  MNAU_COMPONENT(_game)
 public:
  // --- state of the running level (static: read by every part of the game) ---
  static inline float original_timescale = 1;
  static inline bool well_done_vybehlo = false;
  static inline bool failed_vybehlo = false;
  static inline platform::Ref<platform::Node> macka;
  static inline platform::Ref<platform::Node> kruh;
  static inline platform::Ref<platform::Node> stara_macka;
  static inline platform::Ref<platform::Node> hint;
  static inline bool kreslenie_dovolene = false;
  static inline bool kreslenie_pozastavene = false;

  platform::Ref<platform::Node> urovne;
  platform::Ref<platform::Node> aktualna_uroven;
  platform::Ref<platform::Node> stara_uroven;
  platform::Ref<platform::Node> macka_vzor;
  platform::Ref<platform::Node> macka_poloha;
  platform::Ref<platform::Node> failed;
  platform::Ref<PlaySound> ps;

  // The _game of the main camera.
  static _game* on_main_camera();

  // Levels 4-200 offer a hint button; 1-3 and everything above 200 do not (0 keeps
  // the scene's own).
  static bool has_hint_button(int level) { return level == 0 || (level >= 4 && level <= 200); }

  void vypni_vsetky_urovne();
  void vytvor_macku();
  void failed_prid();
  static void zastav_hru();
  static void spusti_hru();

 protected:
  void start() override;
};

}  // namespace mnau::game
