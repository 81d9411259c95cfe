#include <al.h>
#include <alc.h>
#include <alext.h>
#include <efx.h>

#include <algorithm>
#include <cstdio>

#include "platform/audio/audio_backend.h"
#include "platform/audio/openal_streams.h"
#include "platform/engine/log.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#define MNAU_QUIET_STDERR 1
#endif

namespace mnau::platform {

namespace {

// Opening a device probes the system's sound drivers, which print a page of noise to
// stderr on a machine without a sound card. The one line that matters is ours. The
// device may be opened while other threads log: the game's log writes to the real
// stderr meanwhile, so none of its lines is lost.
class QuietStderr {
 public:
  QuietStderr() {
#ifdef MNAU_QUIET_STDERR
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) {
      log::divert_stderr(saved_);
      dup2(null, STDERR_FILENO);
    }
    if (null >= 0) close(null);
#endif
  }
  ~QuietStderr() {
#ifdef MNAU_QUIET_STDERR
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      log::divert_stderr(-1);
      close(saved_);
    }
#endif
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::open_device(const std::string& device, std::string* error) {
  std::unique_ptr<OpenAlBackend> b(new OpenAlBackend);
  {
    QuietStderr quiet;
    b->device_ = alcOpenDevice(device.empty() ? nullptr : device.c_str());
  }
  if (!b->device_) {
    *error =
        device.empty() ? "the default sound device cannot be opened" : "no sound device '" + device + "'";
    return nullptr;
  }
  // The game uses no effect slots: without their sends each voice of the context's
  // fixed array is smaller (0.75 MB of the 8.7 MB OpenAL Soft 1.19 sets aside).
  const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
  if (!b->set_up_context(attributes, error)) return nullptr;
  return b;
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::open_loopback(int sample_rate, std::string* error) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    *error = "OpenAL has no loopback devices";
    return nullptr;
  }
  auto open =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  std::unique_ptr<OpenAlBackend> b(new OpenAlBackend);
  b->loopback_ = true;
  b->device_ = open ? open(nullptr) : nullptr;
  if (!b->device_) {
    *error = "cannot open a loopback device";
    return nullptr;
  }
  if (!supported || !supported(b->device_, sample_rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    *error = "loopback rendering of float stereo at " + std::to_string(sample_rate) + " Hz is not supported";
    return nullptr;
  }
  // Plain stereo panning and no limiter, so rendered levels are exactly what was asked.
  const ALCint attributes[] = {ALC_FREQUENCY,
                               sample_rate,
                               ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT,
                               ALC_FALSE,
                               ALC_MAX_AUXILIARY_SENDS,
                               0,
                               0};
  if (!b->set_up_context(attributes, error)) return nullptr;
  return b;
}

bool OpenAlBackend::set_up_context(const int* attributes, std::string* error) {
  context_ = alcCreateContext(device_, attributes);
  if (!context_ || !alcMakeContextCurrent(context_)) {
    *error = "cannot create an OpenAL context";
    return false;
  }
  // A 2D game: every voice plays at the listener, without distance attenuation.
  alDistanceModel(AL_NONE);
  ALCint rate = 0;
  alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate);
  sample_rate_ = rate;
  const ALCchar* n = alcGetString(device_, ALC_DEVICE_SPECIFIER);
  device_name_ = n ? n : "";
  streams_ = std::make_unique<OpenAlStreams>(context_, !loopback_);
  return true;
}

OpenAlBackend::~OpenAlBackend() {
  if (streams_) {  // its thread goes before the context
    make_current();
    streams_.reset();
  }
  if (context_) {
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
  }
  if (device_) alcCloseDevice(device_);
}

void OpenAlBackend::on_asleep(bool asleep) {
  if (loopback_ || !device_ || !alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) return;
  if (asleep == paused_) return;
  const char* name = asleep ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT";
  auto call = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device_, name));
  if (!call) return;
  call(device_);
  paused_ = asleep;
  streams_->set_asleep(asleep);
}

bool OpenAlBackend::make_current() const {
  // Several engines may exist at once in tests; each call works on its own context.
  return alcGetCurrentContext() == context_ || alcMakeContextCurrent(context_);
}

std::string OpenAlBackend::name() const {
  return std::string(loopback_ ? "OpenAL loopback" : "OpenAL") +
         (device_name_.empty() ? "" : " (" + device_name_ + ")");
}

BufferId OpenAlBackend::create_buffer(const AudioClip& clip) {
  if (!make_current() || clip.samples.empty()) return 0;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return 0;
  alBufferData(buffer, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples.data(),
               static_cast<ALsizei>(clip.samples.size() * sizeof(int16_t)), clip.sample_rate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  return buffer;
}

BufferId OpenAlBackend::create_streamed_buffer(const StreamedClip& clip) {
  if (!make_current() || !streams_ || !streams_->usable() || clip.frames <= 0) return 0;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);  // a name only: the voices that play it queue their own
  if (alGetError() != AL_NO_ERROR) return 0;
  streamed_[buffer] = clip;
  return buffer;
}

size_t OpenAlBackend::streaming_voices() const { return streams_ ? streams_->count() : 0; }

void OpenAlBackend::destroy_buffer(BufferId buffer) {
  if (!make_current()) return;
  streamed_.erase(buffer);
  ALuint b = buffer;
  alDeleteBuffers(1, &b);
}

VoiceId OpenAlBackend::create_voice() {
  if (!make_current()) return 0;
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0, 0, 0);
  // Mixer levels above 0 dB give gains above 1.
  alSourcef(source, AL_MAX_GAIN, 10.0f);
  alGetError();
  return source;
}

void OpenAlBackend::destroy_voice(VoiceId voice) {
  if (!make_current()) return;
  ALuint s = voice;
  streams_->stop(s);
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, 0);
  alDeleteSources(1, &s);
}

void OpenAlBackend::play(VoiceId voice, BufferId buffer, const VoiceParams& params) {
  if (!make_current()) return;
  streams_->stop(voice);
  alSourceStop(voice);
  auto streamed = streamed_.find(buffer);
  alSourcei(voice, AL_BUFFER, streamed == streamed_.end() ? static_cast<ALint>(buffer) : 0);
  set_params(voice, params);
  if (streamed == streamed_.end()) {
    alSourcePlay(voice);
  } else {
    alSourcei(voice, AL_LOOPING, AL_FALSE);  // the stream loops, not its queue
    streams_->play(voice, streamed->second, params.loop);
  }
}

void OpenAlBackend::stop(VoiceId voice) {
  if (!make_current()) return;
  streams_->stop(voice);
  alSourceStop(voice);
  // Detached, so the buffer can be deleted; play() attaches one again.
  alSourcei(voice, AL_BUFFER, 0);
}

void OpenAlBackend::set_params(VoiceId voice, const VoiceParams& params) {
  if (!make_current()) return;
  alSourcef(voice, AL_GAIN, params.gain);
  alSourcef(voice, AL_PITCH, params.pitch);
  if (streams_->streams(voice)) {
    streams_->set_loop(voice, params.loop);
  } else {
    alSourcei(voice, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
  }
}

bool OpenAlBackend::is_playing(VoiceId voice) const {
  if (!make_current()) return false;
  if (streams_->streams(voice)) return streams_->is_playing(voice);
  ALint state = AL_STOPPED;
  alGetSourcei(voice, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void OpenAlBackend::set_listener_gain(float gain) {
  if (make_current()) alListenerf(AL_GAIN, gain);
}

std::vector<float> OpenAlBackend::render(int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
  if (!loopback_ || frames <= 0 || !make_current()) return out;
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device_, "alcRenderSamplesSOFT"));
  if (!render) return out;
  // Mixed in short pieces with the streams topped up before each, so no stream runs dry
  // however much is rendered at once.
  const int piece = std::max(1, sample_rate_ / 8);
  for (int at = 0; at < frames; at += piece) {
    streams_->feed();
    render(device_, out.data() + static_cast<size_t>(at) * 2, std::min(piece, frames - at));
  }
  return out;
}

}  // namespace mnau::platform
