#pragma once
// player_prefs: the player's music and effects switches, kept in the store as 0 (on)
// or -80 (off) and applied to the mixer's two levels whenever a scene starts.
// prepni_button: a toggle button of the options panel that flips one of them.
#include <string>

#include "platform/engine/component.h"

namespace mnau::game {

// The stored switches as last read; a fresh start is a default-constructed copy.
struct VolumeState {
  int music_volume = 0;
  int sound_fx_volume = 0;

  bool operator==(const VolumeState&) const = default;
};

class player_prefs : public platform::Component {
  MNAU_COMPONENT(player_prefs)
 public:
  static constexpr int kOn = 0;
  static constexpr int kOff = -80;
  static inline VolumeState state;
  static inline int& music_volume = state.music_volume;
  static inline int& sound_fx_volume = state.sound_fx_volume;

  // The scene's settings component ("player_prefs"), or nullptr.
  static player_prefs* najdi();
  // Reads both stored switches into the statics.
  static void nacitaj();
  // Reads them again, shows them on the toggles "music_toggle" and "sound_fx_toggle",
  // and sets both mixer levels (the game-wide dB offsets added).
  void nastav_tlacidla_zvuku();

 protected:
  void awake() override;
  void start() override;
};

class prepni_button : public platform::Component {
  MNAU_COMPONENT(prepni_button)
 public:
  std::string myFirstImage;   // picture while on
  std::string mySecondImage;  // picture while off
  platform::Ref<player_prefs> pp;  // empty: the scene's "player_prefs"
  bool zapnuty = true;

  static void describe(platform::FieldTable<prepni_button>& t) {
    t.field("myFirstImage", &prepni_button::myFirstImage)
        .field("mySecondImage", &prepni_button::mySecondImage)
        .field("pp", &prepni_button::pp)
        .field("zapnuty", &prepni_button::zapnuty);
  }

  // The toggle was tapped: flip, apply, store, then bring every toggle in line.
  void prepni();
  // Shows the on or off state.
  void ukaz(bool on);

 private:
  bool je_hudba() const;
  bool je_zvuk() const;
};

}  // namespace mnau::game
