/*
 * Plays, stops and adjusts sounds by name, looking the child node up afresh through source() for
 * every operation on a named sound. A sound that is missing or has no audio source costs an error
 * line and the operation then does nothing, so callers need no check of their own.
 */
#include "audio/play_sound.h"

#include "core/scene_lookup.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"
#include "platform/engine/node.h"

namespace mnau::game {

using platform::AudioSource;

PlaySound* PlaySound::find() { return find_component<PlaySound>("Canvas_singleton/gramec"); }

AudioSource* PlaySound::source(const std::string& str) {
  for (size_t i = 0; i < node().child_count(); ++i) {
    platform::Node* child = node().child(i);
    // A child waiting to be destroyed is passed over, so a new one of the same name can be found.
    if (child->name() != str || child->destroy_pending()) continue;
    if (auto* s = child->get_component<AudioSource>()) return s;
    platform::log::error("content error: sound '" + str + "' under " + node().path() + " has no audio source");
    return nullptr;
  }
  // Every sound the game plays must be in the scene; report it, keep the game going.
  platform::log::error("content error: no sound '" + str + "' under " + node().path());
  return nullptr;
}

void PlaySound::zahraj(const std::string& str) {
  if (auto* s = source(str)) s->play();
}
void PlaySound::zastav(const std::string& str) {
  if (auto* s = source(str)) s->stop();
}
void PlaySound::zahraj_shot(const std::string& str) {
  if (auto* s = source(str)) s->play_one_shot(1.0f);
}
// Stops the source before the new shot, where zahraj_shot leaves it running.
void PlaySound::zahraj_shot_nanovo(const std::string& str) {
  if (auto* s = source(str)) {
    s->stop();
    s->play_one_shot(1.0f);
  }
}
void PlaySound::hlasitost(const std::string& str, float volume) {
  if (auto* s = source(str)) s->set_volume(volume);
}
bool PlaySound::is_playing(const std::string& str) {
  auto* s = source(str);
  return s && s->is_playing();
}

}  // namespace mnau::game
