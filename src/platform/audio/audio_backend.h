#pragma once
// What the audio system needs from a sound output: clip buffers and voices that play
// one buffer with a gain, a pitch and a loop flag, plus a listener gain.
//
// OpenAlBackend plays through a sound device (or renders into memory through a
// loopback device, for tests). NullAudioBackend plays nothing but keeps the same state:
// a voice "plays" its clip for the clip's length divided by the pitch, in game time.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_clip.h"

// OpenAL's handle types, declared as its own header does.
struct ALCdevice_struct;
struct ALCcontext_struct;

namespace mnau::platform {

class OpenAlStreams;

using BufferId = uint32_t;  // 0: none
using VoiceId = uint32_t;   // 0: none

struct VoiceParams {
  float gain = 1;
  float pitch = 1;
  bool loop = false;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string name() const = 0;
  // False for a backend that plays nothing (headless, or no sound device).
  virtual bool audible() const = 0;

  virtual BufferId create_buffer(const AudioClip& clip) = 0;
  // A clip played from its file by each voice that plays it; 0 when this output
  // cannot (the caller then loads the clip whole).
  virtual BufferId create_streamed_buffer(const StreamedClip& clip) = 0;
  virtual void destroy_buffer(BufferId buffer) = 0;
  // 0 when no more voices can be had.
  virtual VoiceId create_voice() = 0;
  virtual void destroy_voice(VoiceId voice) = 0;

  // Plays the buffer from its beginning, replacing whatever the voice played.
  virtual void play(VoiceId voice, BufferId buffer, const VoiceParams& params) = 0;
  virtual void stop(VoiceId voice) = 0;
  // Gain, pitch and loop of a playing voice change at once.
  virtual void set_params(VoiceId voice, const VoiceParams& params) = 0;
  virtual bool is_playing(VoiceId voice) const = 0;
  virtual void set_listener_gain(float gain) = 0;

  // Game time passing; the null backend's clock.
  virtual void advance(double /*seconds*/) {}

  // With nothing to hear the output may stop mixing (a sound device's mixer thread then
  // sleeps); voices keep their state and position meanwhile and go on when woken.
  // Waking is immediate: a voice started right after sounds from its start.
  void set_asleep(bool asleep) {
    if (asleep == asleep_) return;
    asleep_ = asleep;
    on_asleep(asleep);
  }
  bool asleep() const { return asleep_; }

 protected:
  virtual void on_asleep(bool /*asleep*/) {}

 private:
  bool asleep_ = false;
};

class NullAudioBackend : public AudioBackend {
 public:
  struct Voice {
    BufferId buffer = 0;
    VoiceParams params;
    bool playing = false;
    double position = 0;  // seconds into the clip
  };

  std::string name() const override { return "null"; }
  bool audible() const override { return false; }
  BufferId create_buffer(const AudioClip& clip) override;
  BufferId create_streamed_buffer(const StreamedClip& clip) override;
  void destroy_buffer(BufferId buffer) override { buffers_.erase(buffer); }
  VoiceId create_voice() override;
  void destroy_voice(VoiceId voice) override { voices_.erase(voice); }
  void play(VoiceId voice, BufferId buffer, const VoiceParams& params) override;
  void stop(VoiceId voice) override;
  void set_params(VoiceId voice, const VoiceParams& params) override;
  bool is_playing(VoiceId voice) const override;
  void set_listener_gain(float gain) override { listener_gain_ = gain; }
  void advance(double seconds) override;

  const Voice* voice(VoiceId id) const;
  float listener_gain() const { return listener_gain_; }

 private:
  std::unordered_map<BufferId, double> buffers_;  // length in seconds
  std::unordered_map<VoiceId, Voice> voices_;
  uint32_t next_id_ = 1;
  float listener_gain_ = 1;
};

class OpenAlBackend : public AudioBackend {
 public:
  // The named device (empty: the system's default). nullptr, with the reason in
  // *error, when there is no such device.
  static std::unique_ptr<OpenAlBackend> open_device(const std::string& device, std::string* error);
  // A device that mixes into memory (32-bit float stereo) when asked to render.
  static std::unique_ptr<OpenAlBackend> open_loopback(int sample_rate, std::string* error);
  ~OpenAlBackend() override;

  std::string name() const override;
  bool audible() const override { return true; }
  BufferId create_buffer(const AudioClip& clip) override;
  BufferId create_streamed_buffer(const StreamedClip& clip) override;
  void destroy_buffer(BufferId buffer) override;
  VoiceId create_voice() override;
  void destroy_voice(VoiceId voice) override;
  void play(VoiceId voice, BufferId buffer, const VoiceParams& params) override;
  void stop(VoiceId voice) override;
  void set_params(VoiceId voice, const VoiceParams& params) override;
  bool is_playing(VoiceId voice) const override;
  void set_listener_gain(float gain) override;

  bool loopback() const { return loopback_; }
  // The device is paused (ALC_SOFT_pause_device): its mixer runs no more. A loopback
  // device mixes only when asked to render, so it is never paused.
  bool device_paused() const { return paused_; }
  // Voices playing a clip from its file now.
  size_t streaming_voices() const;
  int sample_rate() const { return sample_rate_; }
  // Loopback only: mixes the next frames and returns them as interleaved stereo.
  std::vector<float> render(int frames);

 private:
  OpenAlBackend() = default;
  void on_asleep(bool asleep) override;
  bool make_current() const;
  bool set_up_context(const int* attributes, std::string* error);

  ::ALCdevice_struct* device_ = nullptr;
  ::ALCcontext_struct* context_ = nullptr;
  // Streamed clips by the (empty) buffer name that stands for them.
  std::unordered_map<BufferId, StreamedClip> streamed_;
  std::unique_ptr<OpenAlStreams> streams_;
  bool loopback_ = false;
  bool paused_ = false;
  int sample_rate_ = 0;
  std::string device_name_;
};

}  // namespace mnau::platform
