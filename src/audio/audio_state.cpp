/*
 * Puts the volume switches in memory back to their default values, leaving the store untouched.
 */
#include "audio/audio_state.h"

#include "audio/player_prefs.h"

namespace mnau::game {

void reset_audio_state() {
  player_prefs::state = VolumeState{};
}

}  // namespace mnau::game
