#pragma once
// Game-wide audio settings, back to a fresh start of the game; and the audio
// operations that content binds to controls.
namespace mnau::game {

void reset_audio_state();
void register_volume_actions();

}  // namespace mnau::game
