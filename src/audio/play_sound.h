#pragma once
// PlaySound: the one sound player, on "Canvas_singleton/gramec". Every sound is a child
// of the player named after it, with one audio source; nothing is cached, so sounds
// can be changed in the scene without code changes.
#include <string>

#include "platform/engine/component.h"

namespace mnau::platform {
class AudioSource;
}

namespace mnau::game {

class PlaySound : public platform::Component {
  MNAU_COMPONENT(PlaySound)
 public:
  // The player under the persistent interface root, or nullptr.
  static PlaySound* find();

  void zahraj(const std::string& str);
  void zastav(const std::string& str);
  void zahraj_shot(const std::string& str);
  void zahraj_shot_nanovo(const std::string& str);
  void hlasitost(const std::string& str, float volume);
  bool is_playing(const std::string& str);

  // The audio source of the sound named str (nullptr, with an error line, if missing).
  platform::AudioSource* source(const std::string& str);
};

}  // namespace mnau::game
