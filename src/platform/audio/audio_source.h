#pragma once
// An audio source: one clip with its loop flag, volume, pitch and mixer group, played
// through the engine's audio system. play() restarts the clip; play_one_shot() plays
// it (or another clip) once more on top of whatever is sounding.
#include <string>

#include "platform/audio/audio_system.h"
#include "platform/engine/component.h"

namespace mnau::platform {

class AudioSource : public Component {
  MNAU_COMPONENT(AudioSource)
 public:
  static void describe(FieldTable<AudioSource>& t);

  // Asset path of the clip ("sounds/yum.wav"); empty: the source has nothing to play.
  const std::string& clip() const { return clip_; }
  // Stops the source; the new clip plays from the next play().
  void set_clip(std::string path);
  bool loop() const { return loop_; }
  void set_loop(bool loop);
  // 0..1, applied at once, also to running one-shots.
  float volume() const { return volume_; }
  void set_volume(float volume);
  // Playback speed (and so frequency) factor, 0..3, applied at once.
  float pitch() const { return pitch_; }
  void set_pitch(float pitch);
  AudioGroup group() const { return group_; }
  void set_group(AudioGroup group);
  // Plays when the source becomes active in a scene.
  bool play_on_awake = false;

  // Plays the clip from its beginning; a playing clip restarts.
  void play();
  // Stops the clip and the source's running one-shots.
  void stop();
  // Plays the clip once more, overlapping everything that sounds; nothing is interrupted.
  void play_one_shot(float volume_scale = 1.0f);
  void play_one_shot(const std::string& clip, float volume_scale);
  // The clip or any of the source's one-shots is sounding.
  bool is_playing() const;
  int playing_one_shots() const;
  // The output's voice for the clip (0 before the first play), for read-outs.
  VoiceId voice() const { return voice_; }

  // "gramec/failed": the parent's name and the source's own, as the call log writes it.
  std::string label() const;

 protected:
  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  void on_loaded(LoadContext& ctx) override;

 private:
  friend class AudioSystem;

  std::string clip_;
  bool loop_ = false;
  float volume_ = 1;
  float pitch_ = 1;
  AudioGroup group_ = AudioGroup::sound_fx;

  AudioSystem* system_ = nullptr;  // set while attached
  VoiceId voice_ = 0;
  float output_gain_ = 0;
};

// The global listener of the engine that is running.
struct AudioListener {
  static float volume();
  static void set_volume(float volume);
};

}  // namespace mnau::platform
