/*
 * Holds the settings of one sound source and passes its requests to the engine's AudioSystem,
 * which owns the voices' use. awake() attaches the source, and on_destroy() detaches it; in
 * between, system_ is set and each setter pushes its change to voices already sounding. Loading
 * rejects volumes and pitches out of range, whereas the setters clamp them.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/node.h"

namespace mnau::platform {

namespace {
// std::clamp would let NaN through, so NaN becomes the lower bound; infinities end at the nearer
// bound.
float clamp_finite(float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }
}  // namespace

void AudioSource::describe(FieldTable<AudioSource>& t) {
  t.field("clip", &AudioSource::clip_)
      .field("loop", &AudioSource::loop_)
      .custom(
          "volume",
          [](AudioSource& s, const Json& j, LoadContext& ctx) {
            FieldCodec<float>::load(s.volume_, j, ctx);
            if (s.volume_ < 0 || s.volume_ > 1) ctx.fail("expected a volume from 0 to 1, got " + j.dump());
          },
          [](const AudioSource& a, AudioSource& b, const CopyContext&) { b.volume_ = a.volume_; })
      .custom(
          "pitch",
          [](AudioSource& s, const Json& j, LoadContext& ctx) {
            FieldCodec<float>::load(s.pitch_, j, ctx);
            if (s.pitch_ < 0 || s.pitch_ > 3) ctx.fail("expected a pitch from 0 to 3, got " + j.dump());
          },
          [](const AudioSource& a, AudioSource& b, const CopyContext&) { b.pitch_ = a.pitch_; })
      .enumeration("group", &AudioSource::group_,
                   {{"music", AudioGroup::music}, {"sound_fx", AudioGroup::sound_fx}})
      .field("play_on_awake", &AudioSource::play_on_awake);
}

// Checks the clip while content loads, so a bad file is reported against its field instead of at
// the first play. An empty clip is allowed.
void AudioSource::on_loaded(LoadContext& ctx) {
  if (clip_.empty()) return;
  Engine* e = Engine::current_or_null();
  try {
    check_clip(clip_, e ? e->config().assets_dir : std::filesystem::path("assets"));
  } catch (const std::exception& ex) {
    ctx.field = "AudioSource.clip";
    ctx.fail(ex.what());
  }
}

void AudioSource::awake() {
  if (Engine* e = engine()) AudioSystem::of(*e).attach(*this);
}

// play() needs the system_ that awake() sets, so awake() has to run first.
void AudioSource::on_enable() {
  if (play_on_awake) play();
}

// Goes straight to the system, so the call log gets no "stop" entry as it does from stop().
void AudioSource::on_disable() {
  if (system_) system_->stop(*this);
}

void AudioSource::on_destroy() {
  if (system_) system_->detach(*this);
}

std::string AudioSource::label() const {
  Node* p = node().parent();
  return p ? p->name() + "/" + node().name() : node().name();
}

// Setting the same path again leaves the sound running. A different one also ends the source's
// one-shots, and the new file is not looked at until it is played.
void AudioSource::set_clip(std::string path) {
  if (path == clip_) return;
  if (system_) system_->stop(*this);
  clip_ = std::move(path);
}

void AudioSource::set_loop(bool loop) {
  loop_ = loop;
  if (system_) system_->refresh(*this);
}

void AudioSource::set_volume(float volume) {
  volume_ = clamp_finite(volume, 0.0f, 1.0f);
  if (system_) system_->refresh(*this);
}

void AudioSource::set_pitch(float pitch) {
  pitch_ = clamp_finite(pitch, 0.0f, 3.0f);
  if (system_) system_->refresh(*this);
}

void AudioSource::set_group(AudioGroup group) {
  group_ = group;
  if (system_) system_->refresh(*this);
}

void AudioSource::play() {
  if (!system_ || !is_active_and_enabled()) {
    log::warning("audio: cannot play " + label() + ": the source is not active");
    return;
  }
  system_->play(*this);
}

// Unlike play(), this works on an inactive source as well.
void AudioSource::stop() {
  if (!system_) return;
  system_->record("stop", *this);
  system_->stop(*this);
}

void AudioSource::play_one_shot(float volume_scale) { play_one_shot(clip_, volume_scale); }

void AudioSource::play_one_shot(const std::string& clip, float volume_scale) {
  if (!system_ || !is_active_and_enabled()) {
    log::warning("audio: cannot play " + label() + ": the source is not active");
    return;
  }
  // Negative scales become 0, and so does NaN, because std::max keeps its first argument when the
  // comparison is false. Scales above 1 pass unchanged.
  system_->play_one_shot(*this, clip, std::max(0.0f, volume_scale));
}

bool AudioSource::is_playing() const { return system_ && system_->is_playing(*this); }

int AudioSource::playing_one_shots() const { return system_ ? system_->playing_one_shots(*this) : 0; }

// Without a running engine the volume reads as 1 and set_volume() does nothing. With one,
// AudioSystem::of() installs the audio system if it is not there yet.
float AudioListener::volume() {
  Engine* e = Engine::current_or_null();
  return e ? AudioSystem::of(*e).listener_volume() : 1.0f;
}

void AudioListener::set_volume(float volume) {
  if (Engine* e = Engine::current_or_null()) AudioSystem::of(*e).set_listener_volume(volume);
}

}  // namespace mnau::platform
