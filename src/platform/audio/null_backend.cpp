/*
 * Simulates playback without sound: a buffer is reduced to its clip's length and a voice to its
 * buffer, parameters, playing flag and position. play() sets a voice going, and advance() moves it
 * on by the elapsed seconds until it loops or runs out.
 */
#include <cmath>

#include "platform/audio/audio_backend.h"

namespace mnau::platform {

BufferId NullAudioBackend::create_buffer(const AudioClip& clip) {
  BufferId id = next_id_++;
  buffers_[id] = clip.length();
  return id;
}

BufferId NullAudioBackend::create_streamed_buffer(const StreamedClip& clip) {
  BufferId id = next_id_++;
  buffers_[id] = clip.length();
  return id;
}

VoiceId NullAudioBackend::create_voice() {
  VoiceId id = next_id_++;
  voices_[id] = Voice{};
  return id;
}

void NullAudioBackend::play(VoiceId id, BufferId buffer, const VoiceParams& params) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  auto b = buffers_.find(buffer);
  // A voice starts from position 0 each time, and an unknown or empty buffer leaves it not
  // playing.
  it->second = Voice{buffer, params, b != buffers_.end() && b->second > 0, 0.0};
}

void NullAudioBackend::stop(VoiceId id) {
  if (auto it = voices_.find(id); it != voices_.end()) {
    it->second.playing = false;
    it->second.position = 0;
  }
}

void NullAudioBackend::set_params(VoiceId id, const VoiceParams& params) {
  if (auto it = voices_.find(id); it != voices_.end()) it->second.params = params;
}

bool NullAudioBackend::is_playing(VoiceId id) const {
  auto it = voices_.find(id);
  return it != voices_.end() && it->second.playing;
}

void NullAudioBackend::advance(double seconds) {
  if (asleep()) return;  // as a paused device: nothing moves on
  for (auto& [id, v] : voices_) {
    if (!v.playing) continue;
    auto b = buffers_.find(v.buffer);
    double length = b == buffers_.end() ? 0.0 : b->second;
    v.position += seconds * v.params.pitch;
    if (v.position < length) continue;
    // The remainder keeps the place in the loop however long the step: a 2 s clip at 1.5 s,
    // advanced by 1 s at pitch 1.5, reaches 3.0 and goes on from 1.0. A zero length must not get
    // here, as fmod would give NaN.
    if (v.params.loop && length > 0) {
      v.position = std::fmod(v.position, length);
    } else {
      v.playing = false;
      v.position = 0;
    }
  }
}

const NullAudioBackend::Voice* NullAudioBackend::voice(VoiceId id) const {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}

}  // namespace mnau::platform
