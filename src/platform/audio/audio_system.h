#pragma once
// The audio system: one engine module that owns the sound output (OpenAL, or the
// silent null backend), the clip buffers, a voice per audio source, a pool of voices
// for overlapping one-shots, the mixer with its two groups and the listener volume.
//
// Loudness of a voice = source volume x one-shot scale x group gain x listener gain,
// where the group gain comes from the mixer level in dB (gain = 10^(dB / 20); -80 dB
// and below is silent).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/engine/engine.h"

namespace mnau::platform {

class AudioSource;

enum class AudioGroup { music, sound_fx };

class AudioMixer {
 public:
  static constexpr float kSilentDb = -80.0f;
  static constexpr float kMaxDb = 20.0f;
  // Exposed level names: "music_volume" (group music) and "sound_fx_volume" (sound_fx).
  static constexpr const char* kMusicLevel = "music_volume";
  static constexpr const char* kSoundFxLevel = "sound_fx_volume";

  // False (and a warning) for a name that is not exposed. Levels are kept as given;
  // their gain is clamped to the range -80..+20 dB.
  bool set_float(std::string_view name, float db);
  bool get_float(std::string_view name, float& db) const;

  float level_db(AudioGroup g) const { return db_[index(g)]; }
  void set_level_db(AudioGroup g, float db);
  float gain(AudioGroup g) const { return db_to_gain(level_db(g)); }
  static float db_to_gain(float db);

 private:
  friend class AudioSystem;
  static int index(AudioGroup g) { return g == AudioGroup::music ? 0 : 1; }
  float db_[2] = {0, 0};
  std::function<void()> changed_;
};

class AudioSystem : public EngineModule {
 public:
  static constexpr int kMaxOneShotVoices = 32;
  // The output sleeps once nothing has been heard for this long: no voice playing but
  // silent loops (a melody with the music off, every loop while the listener volume is
  // 0), which hold their place until it wakes. Anything started or made audible wakes it.
  static constexpr double kSleepAfterSeconds = 1.0;

  AudioSystem(std::unique_ptr<AudioBackend> backend, std::filesystem::path assets_dir);
  ~AudioSystem() override;

  // The engine's audio system; an engine without one gets the silent backend.
  static AudioSystem& of(Engine& engine);

  AudioBackend& backend() { return *backend_; }
  AudioMixer& mixer() { return mixer_; }
  const std::filesystem::path& assets_dir() const { return assets_dir_; }

  // The global listener volume, 0..1 (0 while the game is paused).
  float listener_volume() const { return listener_volume_; }
  void set_listener_volume(float volume);

  // What was asked of the sources, in order: "play gramec/failed",
  // "one_shot gramec/well", "stop gramec/melodia1" (the source's parent and own
  // name). Kept when the log is enabled: always on the headless host.
  const std::vector<std::string>& call_log() const { return call_log_; }
  void clear_call_log() { call_log_.clear(); }
  void set_call_log_enabled(bool on) { call_log_enabled_ = on; }

  // The gain the output was last given for this source's own voice (without the
  // listener volume), for tests and read-outs.
  float output_gain(const AudioSource& source) const;
  // Clips whose samples the output holds now.
  size_t loaded_clips() const { return clips_.size(); }

  void update(float scaled_dt, float unscaled_dt) override;

 private:
  friend class AudioSource;
  struct OneShot {
    VoiceId voice = 0;
    const AudioSource* owner = nullptr;  // nullptr: free
    float volume_scale = 1;
    uint64_t serial = 0;
  };
  struct Loaded {
    BufferId buffer = 0;
    bool large = false;  // given back to the output once nothing plays it
  };

  void attach(AudioSource& source);
  void detach(AudioSource& source);
  void play(AudioSource& source);
  void stop(AudioSource& source);
  void play_one_shot(AudioSource& source, const std::string& clip, float volume_scale);
  bool is_playing(const AudioSource& source) const;
  int playing_one_shots(const AudioSource& source) const;
  // Volume, pitch, loop or group of the source changed.
  void refresh(AudioSource& source);
  void refresh_all();

  // The clip's buffer, loaded on first use; nullptr (with one error line per clip)
  // when it cannot be read.
  const Loaded* load(const std::string& clip);
  // Starts the clip's buffer on the voice and remembers which clip the voice holds.
  void start(VoiceId voice, const std::string& clip, BufferId buffer, const VoiceParams& p);
  // Frees the buffers of large clips (melodies) that no voice plays any more.
  void release_silent_large_clips();
  // A voice plays that is heard, or that ends by itself (a silent one-shot still has
  // to run out: callers wait for it).
  bool output_needed() const;
  // Wakes the output at once when it is needed.
  void wake_if_needed();
  VoiceParams params(const AudioSource& source, float volume_scale) const;
  void record(const char* what, const AudioSource& source);

  std::unique_ptr<AudioBackend> backend_;
  std::filesystem::path assets_dir_;
  AudioMixer mixer_;
  float listener_volume_ = 1;
  std::vector<AudioSource*> sources_;
  std::vector<OneShot> one_shots_;
  uint64_t one_shot_serial_ = 0;
  std::unordered_map<std::string, Loaded> clips_;
  std::unordered_map<VoiceId, std::string> voice_clips_;
  double since_release_ = 0;
  double unheard_for_ = 0;  // seconds the output was not needed
  std::unordered_map<std::string, bool> failed_clips_;
  std::vector<std::string> call_log_;
  bool call_log_enabled_ = false;
};

struct AudioOptions {
  bool headless = false;
  std::string device;  // empty: the system's default sound device
};

// For the hosts, before any content is loaded. Headless: the null backend with the
// call log on. Otherwise OpenAL; a machine without a sound device runs silently on the
// null backend after one warning line.
AudioSystem& install_audio(Engine& engine, bool headless);
AudioSystem& install_audio(Engine& engine, const AudioOptions& options);
// The two halves of install_audio, so the device can be opened on another thread while
// the window comes up: the output the options ask for (nullptr headless, or after the
// warning line when no device opens), then the system around it (nullptr: silent).
std::unique_ptr<AudioBackend> open_sound_output(const AudioOptions& options);
AudioSystem& install_audio(Engine& engine, const AudioOptions& options, std::unique_ptr<AudioBackend> output);

// Registers AudioSource for content.
void register_audio_components();

}  // namespace mnau::platform
