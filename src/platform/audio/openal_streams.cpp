/*
 * Keeps OpenAL sources supplied with samples read block by block from clip files. play() fills and
 * queues the first buffers, then feed_locked() swaps used buffers for refilled ones, driven by the
 * thread in run() or by feed(). One mutex guards the voice map, the shared scratch block and the
 * flags, and run() lets go of it while it waits. A voice that has played out stays in the map
 * until stop(), a new play() or the destructor releases it.
 */
#include "platform/audio/openal_streams.h"

#include <alext.h>

#include <chrono>

namespace mnau::platform {

namespace {

using SetThreadContext = ALCboolean(ALC_APIENTRY*)(ALCcontext*);

SetThreadContext thread_context_call() {
  if (!alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) return nullptr;
  return reinterpret_cast<SetThreadContext>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
}

}  // namespace

OpenAlStreams::OpenAlStreams(ALCcontext* context, bool thread) : context_(context) {
  if (!thread) return;
  SetThreadContext set = thread_context_call();
  usable_ = set != nullptr;
  if (usable_) thread_ = std::thread([this] { run(); });
}

OpenAlStreams::~OpenAlStreams() {
  {
    // Set under the lock, so the thread cannot miss it between testing quit_ and waiting. The lock
    // is dropped before join(), since the thread needs it to leave its wait.
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  for (auto& [source, v] : voices_) release(source, v);
  voices_.clear();
}

void OpenAlStreams::run() {
  SetThreadContext set = thread_context_call();
  set(context_);
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (voices_.empty() || asleep_) {
      // Nothing to refill, so there is no timeout: play(), set_asleep() and the destructor notify.
      wake_.wait(lock);
    } else {
      wake_.wait_for(lock, std::chrono::milliseconds(kFeedMs));
    }
    if (!quit_ && !asleep_) feed_locked();
  }
  set(nullptr);
}

bool OpenAlStreams::fill(Voice& v, ALuint buffer) {
  const StreamedClip& clip = v.reader->clip();
  const size_t frames = static_cast<size_t>(clip.sample_rate * kBufferSeconds);
  const auto channels = static_cast<size_t>(clip.channels);
  block_.resize(frames * channels);
  size_t got = v.reader->read(block_.data(), frames);
  // A loop fills the block across the seam, several times over for a short clip: at 44100 Hz a
  // block is 11025 frames, so a 4410-frame clip goes in as 4410 + 4410 + 2205.
  while (got < frames && v.loop) {
    v.reader->rewind();
    size_t more = v.reader->read(block_.data() + got * channels, frames - got);
    if (more == 0) {  // the file went away: the loop ends
      v.ended = true;
      break;
    }
    got += more;
  }
  // A clip that ends exactly on a block boundary is noticed one call later, when the read gives 0
  // frames.
  if (got < frames && !v.loop) v.ended = true;
  if (got == 0) return false;
  alBufferData(buffer, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, block_.data(),
               static_cast<ALsizei>(got * channels * sizeof(int16_t)), clip.sample_rate);
  return true;
}

void OpenAlStreams::play(ALuint source, const StreamedClip& clip, bool loop) {
  std::lock_guard lock(mutex_);
  if (auto it = voices_.find(source); it != voices_.end()) {
    release(source, it->second);
    voices_.erase(it);
  }
  Voice v;
  v.reader = std::make_unique<ClipReader>(clip);
  v.loop = loop;
  v.buffers.resize(kBuffers);
  alGenBuffers(kBuffers, v.buffers.data());
  for (ALuint b : v.buffers) {
    // A short clip may need fewer buffers; the unused ones stay in v.buffers for release() to
    // delete.
    if (v.ended || !fill(v, b)) break;
    alSourceQueueBuffers(source, 1, &b);
  }
  alSourcePlay(source);
  voices_.emplace(source, std::move(v));
  wake_.notify_all();
}

bool OpenAlStreams::streams(ALuint source) const {
  std::lock_guard lock(mutex_);
  return voices_.count(source) > 0;
}

size_t OpenAlStreams::count() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void OpenAlStreams::release(ALuint source, Voice& v) {
  // The order matters: OpenAL does not delete a buffer that is still attached to a source.
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);  // unqueues every buffer
  alDeleteBuffers(static_cast<ALsizei>(v.buffers.size()), v.buffers.data());
}

void OpenAlStreams::stop(ALuint source) {
  std::lock_guard lock(mutex_);
  auto it = voices_.find(source);
  if (it == voices_.end()) return;
  release(source, it->second);
  voices_.erase(it);
}

void OpenAlStreams::set_loop(ALuint source, bool loop) {
  std::lock_guard lock(mutex_);
  auto it = voices_.find(source);
  if (it == voices_.end()) return;
  Voice& v = it->second;
  v.loop = loop;
  if (loop && v.ended) {
    // Read to its end but still sounding: as a looping buffer would, it starts over.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // A source that has already stopped stays ended, so turning looping on does not revive a
    // finished sound.
    if (state == AL_PLAYING) {
      v.ended = false;
      v.reader->rewind();
    }
  }
}

bool OpenAlStreams::is_playing(ALuint source) const {
  std::lock_guard lock(mutex_);
  auto it = voices_.find(source);
  if (it == voices_.end()) return false;
  // Still true while the source has briefly run dry, because feed_locked() will restart it.
  if (!it->second.ended) return true;
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void OpenAlStreams::feed() {
  std::lock_guard lock(mutex_);
  feed_locked();
}

// The caller holds mutex_.
void OpenAlStreams::feed_locked() {
  for (auto& [source, v] : voices_) {
    ALint used = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &used);
    for (; used > 0; --used) {
      ALuint b = 0;
      alSourceUnqueueBuffers(source, 1, &b);
      if (!v.ended && fill(v, b)) alSourceQueueBuffers(source, 1, &b);
    }
    // An ended voice is left to play out its queue and is not restarted below.
    if (v.ended) continue;
    // The mixer ran dry (the refill came late): it goes on where the samples are.
    ALint state = AL_PLAYING, queued = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (state == AL_STOPPED && queued > 0) alSourcePlay(source);
  }
}

void OpenAlStreams::set_asleep(bool asleep) {
  {
    std::lock_guard lock(mutex_);
    asleep_ = asleep;
  }
  wake_.notify_all();
}

}  // namespace mnau::platform
