/*
 * Turns the requests of attached sources into voices and buffers of one backend, with mixer levels
 * folded into each voice's gain. play() and play_one_shot() load the clip on first use, compute
 * the parameters and go through start(), which wakes the output; later changes arrive through
 * refresh(). Each source keeps one voice for its clip, while one-shots share a pool whose slots
 * name their current owner. update() runs once per frame to advance the backend, let unheard large
 * clips go and put an idle output to sleep.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"

namespace mnau::platform {

// --- mixer ---

float AudioMixer::db_to_gain(float db) {
  // Written as a negated comparison because any comparison with NaN is false, which makes NaN
  // silent. Between the two limits, 0 dB gives 1 and -20 dB gives 10^-1 = 0.1.
  if (!(db > kSilentDb)) return 0.0f;  // also NaN
  return std::pow(10.0f, std::min(db, kMaxDb) / 20.0f);
}

void AudioMixer::set_level_db(AudioGroup g, float db) {
  // The level is stored as given; the limits apply only when db_to_gain() converts it.
  db_[index(g)] = db;
  if (changed_) changed_();
}

bool AudioMixer::set_float(std::string_view name, float db) {
  if (name == kMusicLevel) {
    set_level_db(AudioGroup::music, db);
  } else if (name == kSoundFxLevel) {
    set_level_db(AudioGroup::sound_fx, db);
  } else {
    log::warning("audio: the mixer has no level named '" + std::string(name) + "'");
    return false;
  }
  return true;
}

bool AudioMixer::get_float(std::string_view name, float& db) const {
  if (name == kMusicLevel) {
    db = level_db(AudioGroup::music);
  } else if (name == kSoundFxLevel) {
    db = level_db(AudioGroup::sound_fx);
  } else {
    return false;
  }
  return true;
}

// --- system ---

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend, std::filesystem::path assets_dir)
    : backend_(std::move(backend)), assets_dir_(std::move(assets_dir)) {
  if (!backend_) throw std::invalid_argument("AudioSystem needs a backend");
  // The callback keeps this object's address, and makes a changed level reach every sounding voice
  // at once.
  mixer_.changed_ = [this] { refresh_all(); };
  backend_->set_listener_gain(listener_volume_);
}

// Sources may outlive the system, so their pointers are cleared to keep a later on_destroy() from
// calling into it. Voices go before buffers, because a voice can still hold the buffer it played.
AudioSystem::~AudioSystem() {
  for (AudioSource* s : sources_) {
    if (s->voice_) backend_->destroy_voice(s->voice_);
    s->voice_ = 0;
    s->system_ = nullptr;
  }
  for (OneShot& o : one_shots_) backend_->destroy_voice(o.voice);
  for (auto& [path, loaded] : clips_)
    if (loaded.buffer) backend_->destroy_buffer(loaded.buffer);
}

// Installs the audio system on first use, so callers need no set-up of their own.
AudioSystem& AudioSystem::of(Engine& engine) {
  if (auto* a = engine.module<AudioSystem>()) return *a;
  return install_audio(engine, engine.config().headless);
}

void AudioSystem::set_listener_volume(float volume) {
  listener_volume_ = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f);
  backend_->set_listener_gain(listener_volume_);
  // Raising the volume from 0 can make a looping sound audible again while the output sleeps.
  wake_if_needed();
}

float AudioSystem::output_gain(const AudioSource& source) const { return source.output_gain_; }

void AudioSystem::update(float /*scaled_dt*/, float unscaled_dt) {
  // Sounds run in real time: a paused game (time scale 0) is silenced by the listener.
  backend_->advance(unscaled_dt);
  // Once a second is soon enough: a melody that stopped lets its buffer go, and one
  // that starts again soon after finds it still there.
  since_release_ += unscaled_dt;
  if (since_release_ >= 1.0) {
    since_release_ = 0;
    release_silent_large_clips();
  }
  if (output_needed()) {
    unheard_for_ = 0;
    // The unheard time grows only across updates in a row with nothing to hear; a single needed
    // one sets it back to 0.
    backend_->set_asleep(false);
  } else if ((unheard_for_ += unscaled_dt) >= kSleepAfterSeconds) {
    backend_->set_asleep(true);
  }
}

// One-shots and clips that do not loop count even when muted, since they must run on to their end.
// A looping clip can wait while unheard: with gain 0.5 and listener volume 0 the product is 0, and
// the output may sleep.
bool AudioSystem::output_needed() const {
  for (const OneShot& o : one_shots_)
    if (o.owner && backend_->is_playing(o.voice)) return true;
  for (const AudioSource* s : sources_) {
    if (!s->voice_ || !backend_->is_playing(s->voice_)) continue;
    if (!s->loop_ || s->output_gain_ * listener_volume_ > 0) return true;
  }
  return false;
}

// Called after gain changes so that the sound returns at once and not at the next update().
void AudioSystem::wake_if_needed() {
  if (!backend_->asleep() || !output_needed()) return;
  unheard_for_ = 0;
  backend_->set_asleep(false);
}

void AudioSystem::release_silent_large_clips() {
  for (auto it = clips_.begin(); it != clips_.end();) {
    if (!it->second.large) {
      ++it;
      continue;
    }
    bool heard = false;
    // voice_clips_ names the clip each voice last started, so one clip may be held by several
    // voices, and a single playing one keeps it.
    for (auto& [voice, clip] : voice_clips_) heard |= clip == it->first && backend_->is_playing(voice);
    if (heard) {
      ++it;
      continue;
    }
    // A stopped voice still holds its buffer; it is let go before the buffer.
    std::erase_if(voice_clips_, [&](const auto& vc) {
      if (vc.second != it->first) return false;
      backend_->stop(vc.first);
      return true;
    });
    // The next play finds no entry and loads the clip again through load().
    if (it->second.buffer) backend_->destroy_buffer(it->second.buffer);
    it = clips_.erase(it);
  }
}

// Every playback passes through here. The output is woken before the voice starts, and the voice's
// entry is overwritten, so its former clip no longer counts as held by it.
void AudioSystem::start(VoiceId voice, const std::string& clip, BufferId buffer, const VoiceParams& p) {
  voice_clips_[voice] = clip;
  unheard_for_ = 0;
  backend_->set_asleep(false);
  backend_->play(voice, buffer, p);
}

// The system keeps a bare pointer to the source, which therefore has to detach before it is
// destroyed.
void AudioSystem::attach(AudioSource& source) {
  if (source.system_ == this) return;
  source.system_ = this;
  sources_.push_back(&source);
}

void AudioSystem::detach(AudioSource& source) {
  if (source.system_ != this) return;
  for (OneShot& o : one_shots_)
    if (o.owner == &source) {
      // One-shot voices belong to the pool, so they are stopped and freed for reuse. Clearing the
      // owner matters, as it would otherwise point to a destroyed source.
      backend_->stop(o.voice);
      o.owner = nullptr;
    }
  if (source.voice_) {
    backend_->destroy_voice(source.voice_);
    voice_clips_.erase(source.voice_);
  }
  source.voice_ = 0;
  source.system_ = nullptr;
  std::erase(sources_, &source);
}

VoiceParams AudioSystem::params(const AudioSource& source, float volume_scale) const {
  // Volume 0.5, scale 0.8 and a group gain of 0.5 give 0.2. The listener volume is left out,
  // because the backend applies it to everything.
  return VoiceParams{source.volume_ * volume_scale * mixer_.gain(source.group_), source.pitch_, source.loop_};
}

void AudioSystem::record(const char* what, const AudioSource& source) {
  if (call_log_enabled_) call_log_.push_back(std::string(what) + " " + source.label());
}

// Returns the clip's entry, loading it on first use, or nullptr for an empty name or a clip that
// failed. Use the pointer at once: release_silent_large_clips() may erase the entry.
const AudioSystem::Loaded* AudioSystem::load(const std::string& clip) {
  if (clip.empty()) return nullptr;
  if (auto it = clips_.find(clip); it != clips_.end()) return &it->second;
  if (failed_clips_.count(clip)) return nullptr;
  try {
    // A melody plays from its file where the output can do that.
    if (auto streamed = streamed_wav(resolve_clip_path(clip, assets_dir_), clip);
        streamed && is_streamed_clip(*streamed)) {
      // A result of 0 means this output cannot stream, and the clip is then loaded whole below.
      if (BufferId b = backend_->create_streamed_buffer(*streamed))
        return &clips_.emplace(clip, Loaded{b, true}).first->second;
    }
    // The output copies the samples; a large clip's own copy goes when this returns.
    std::shared_ptr<const AudioClip> samples = cached_clip(clip, assets_dir_);
    Loaded l;
    l.buffer = backend_->create_buffer(*samples);
    l.large = is_large_clip(*samples);
    if (!l.buffer && !samples->samples.empty())
      throw std::runtime_error("the sound output refused clip '" + clip + "'");
    return &clips_.emplace(clip, std::move(l)).first->second;
  } catch (const std::exception& e) {
    // Remembering the failure keeps a sound played often from reading the file and logging the
    // error each time.
    failed_clips_[clip] = true;
    log::error(std::string("audio: ") + e.what() + "; it stays silent");
    return nullptr;
  }
}

void AudioSystem::play(AudioSource& source) {
  // Recorded before loading, so the log shows the request even if nothing can sound.
  record("play", source);
  const Loaded* l = load(source.clip_);
  if (!l || !l->buffer) return;
  // The voice is created at the first play and reused, which is why playing again restarts the
  // clip instead of overlapping it.
  if (!source.voice_) source.voice_ = backend_->create_voice();
  if (!source.voice_) {
    log::error("audio: no free voice for " + source.label());
    return;
  }
  VoiceParams p = params(source, 1.0f);
  start(source.voice_, source.clip_, l->buffer, p);
  // output_needed() judges a looping clip by this gain, so it must follow what the voice was
  // given.
  source.output_gain_ = p.gain;
}

// The source keeps its own voice for the next play, while its one-shot slots go back to the pool.
void AudioSystem::stop(AudioSource& source) {
  if (source.voice_) backend_->stop(source.voice_);
  for (OneShot& o : one_shots_)
    if (o.owner == &source) {
      backend_->stop(o.voice);
      o.owner = nullptr;
    }
}

void AudioSystem::play_one_shot(AudioSource& source, const std::string& clip, float volume_scale) {
  record("one_shot", source);
  const Loaded* l = load(clip);
  if (!l || !l->buffer) return;

  // A slot is free when nobody owns it or its sound has ended. New voices are created only when no
  // slot is free and the pool is below its limit.
  OneShot* slot = nullptr;
  for (OneShot& o : one_shots_)
    if (!o.owner || !backend_->is_playing(o.voice)) {
      slot = &o;
      break;
    }
  if (!slot && static_cast<int>(one_shots_.size()) < kMaxOneShotVoices) {
    if (VoiceId v = backend_->create_voice()) slot = &one_shots_.emplace_back(OneShot{v});
  }
  // With serials 5, 3 and 4 all playing, the slot with 3 is taken over. This also happens below
  // the limit if the backend has no more voices.
  if (!slot) {
    if (one_shots_.empty()) {
      log::error("audio: no free voice for a one-shot of " + source.label());
      return;
    }
    // Every voice is busy: the oldest one-shot gives way.
    slot = &*std::min_element(one_shots_.begin(), one_shots_.end(),
                              [](const OneShot& a, const OneShot& b) { return a.serial < b.serial; });
  }
  slot->owner = &source;
  slot->volume_scale = volume_scale;
  slot->serial = ++one_shot_serial_;
  VoiceParams p = params(source, volume_scale);
  // A looping one-shot would never end and would hold its slot, so the source's loop flag is
  // ignored.
  p.loop = false;
  start(slot->voice, clip, l->buffer, p);
}

bool AudioSystem::is_playing(const AudioSource& source) const {
  if (source.voice_ && backend_->is_playing(source.voice_)) return true;
  return playing_one_shots(source) > 0;
}

int AudioSystem::playing_one_shots(const AudioSource& source) const {
  int n = 0;
  // A finished one-shot keeps its owner until the slot is reused, so ownership alone does not mean
  // it sounds.
  for (const OneShot& o : one_shots_) n += o.owner == &source && backend_->is_playing(o.voice);
  return n;
}

void AudioSystem::refresh(AudioSource& source) {
  VoiceParams p = params(source, 1.0f);
  if (source.voice_) {
    backend_->set_params(source.voice_, p);
    source.output_gain_ = p.gain;
  }
  for (OneShot& o : one_shots_)
    if (o.owner == &source) {
      // Each slot keeps its own scale, so a source volume changed to 0.4 gives a half-scale
      // one-shot 0.2 times the group gain.
      VoiceParams q = params(source, o.volume_scale);
      q.loop = false;
      backend_->set_params(o.voice, q);
    }
  // Comes last because it relies on the gain stored above.
  wake_if_needed();
}

void AudioSystem::refresh_all() {
  for (AudioSource* s : sources_) refresh(*s);
}

AudioSystem& install_audio(Engine& engine, bool headless) {
  AudioOptions options;
  options.headless = headless;
  return install_audio(engine, options);
}

AudioSystem& install_audio(Engine& engine, const AudioOptions& options) {
  // Checked before a device is opened, so a second call does not open another.
  if (auto* a = engine.module<AudioSystem>()) return *a;
  return install_audio(engine, options, open_sound_output(options));
}

// A null result is no error: install_audio() replaces it with the backend that plays nothing. A
// missing device is logged, a headless run is not.
std::unique_ptr<AudioBackend> open_sound_output(const AudioOptions& options) {
  if (options.headless) return nullptr;
  std::string error;
  std::unique_ptr<AudioBackend> backend = OpenAlBackend::open_device(options.device, &error);
  if (!backend) log::warning("audio: " + error + "; the game runs without sound");
  return backend;
}

AudioSystem& install_audio(Engine& engine, const AudioOptions& options, std::unique_ptr<AudioBackend> output) {
  if (auto* a = engine.module<AudioSystem>()) return *a;
  if (!output) output = std::make_unique<NullAudioBackend>();
  auto& a = engine.add_module(std::make_unique<AudioSystem>(std::move(output), engine.config().assets_dir));
  // The call log follows the headless option, so it stays off when merely the device is missing.
  a.set_call_log_enabled(options.headless);
  return a;
}

void register_audio_components() { TypeRegistry::global().add<AudioSource>(); }

}  // namespace mnau::platform
