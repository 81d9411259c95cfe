#pragma once
// _game: one level's life inside the game scene - placing the cat, the failed panel,
// and freezing the game.
#include "platform/engine/component.h"
#include "platform/engine/node.h"

namespace mnau::game {

class PlaySound;

// The running level's game-wide state; a fresh start is a default-constructed copy.
struct RunningLevelState {
  float original_timescale = 1;
  bool well_done_vybehlo = false;
  bool failed_vybehlo = false;
  platform::Ref<platform::Node> macka;
  platform::Ref<platform::Node> kruh;
  platform::Ref<platform::Node> stara_macka;
  platform::Ref<platform::Node> hint;
  bool kreslenie_dovolene = false;
  bool kreslenie_pozastavene = false;

  bool operator==(const RunningLevelState&) const = default;
};

class _game : public platform::Component {
  MNAU_COMPONENT(_game)
 public:
  // --- state of the running level (static: read by every part of the game) ---
  static inline RunningLevelState state;
  static inline float& original_timescale = state.original_timescale;
  static inline bool& well_done_vybehlo = state.well_done_vybehlo;
  static inline bool& failed_vybehlo = state.failed_vybehlo;
  static inline platform::Ref<platform::Node>& macka = state.macka;
  static inline platform::Ref<platform::Node>& kruh = state.kruh;
  static inline platform::Ref<platform::Node>& stara_macka = state.stara_macka;
  static inline platform::Ref<platform::Node>& hint = state.hint;
  static inline bool& kreslenie_dovolene = state.kreslenie_dovolene;
  static inline bool& kreslenie_pozastavene = state.kreslenie_pozastavene;

  platform::Ref<platform::Node> urovne;
  platform::Ref<platform::Node> aktualna_uroven;
  platform::Ref<platform::Node> stara_uroven;
  platform::Ref<platform::Node> macka_vzor;
  platform::Ref<platform::Node> macka_poloha;
  platform::Ref<platform::Node> failed;
  platform::Ref<PlaySound> ps;

  // The _game of the main camera.
  static _game* on_main_camera();

  void vypni_vsetky_urovne();
  void vytvor_macku();
  void failed_prid();
  static void zastav_hru();
  static void spusti_hru();

 protected:
  void start() override;
};

}  // namespace mnau::game
