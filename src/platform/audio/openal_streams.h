#pragma once
// Voices that play a clip from its file (OpenAlBackend's streamed clips): each has a
// few small OpenAL buffers queued, refilled as the mixer uses them up, so a melody
// costs some 70 KB instead of its whole samples. A sound device refills on a thread of
// its own (a stalled frame must not starve the mixer); a loopback device before each
// rendering, so what it renders does not depend on a thread's timing.
#include <al.h>
#include <alc.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace mnau::platform {

class OpenAlStreams {
 public:
  static constexpr int kBuffers = 6;
  static constexpr double kBufferSeconds = 0.25;  // 1.5 s queued ahead in all
  // How often the thread looks for used buffers while a clip streams.
  static constexpr int kFeedMs = 100;

  // With `thread`, a refilling thread works on the context (it needs
  // ALC_EXT_thread_local_context: usable() is false without it).
  OpenAlStreams(ALCcontext* context, bool thread);
  ~OpenAlStreams();
  OpenAlStreams(const OpenAlStreams&) = delete;
  OpenAlStreams& operator=(const OpenAlStreams&) = delete;
  bool usable() const { return usable_; }

  // Plays the clip on the source from its beginning (the source stopped, no buffer).
  void play(ALuint source, const StreamedClip& clip, bool loop);
  bool streams(ALuint source) const;
  size_t count() const;
  // Stops the source and lets its buffers go; nothing for a source that does not stream.
  void stop(ALuint source);
  void set_loop(ALuint source, bool loop);
  // Until the clip has been read to its end (a loop: until stopped), then until the
  // mixer has played the last of it.
  bool is_playing(ALuint source) const;
  // Tops up every streaming source (the loopback device, before it renders).
  void feed();
  // A paused device uses no buffers: the thread waits until it is woken.
  void set_asleep(bool asleep);

 private:
  struct Voice {
    std::unique_ptr<ClipReader> reader;
    std::vector<ALuint> buffers;
    bool loop = false;
    bool ended = false;  // read to the end, not looping
  };
  // Fills the buffer with the next block; false at the end of the clip.
  bool fill(Voice& v, ALuint buffer);
  void feed_locked();
  void release(ALuint source, Voice& v);
  void run();

  ALCcontext* context_;
  bool usable_ = true;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::unordered_map<ALuint, Voice> voices_;
  std::vector<int16_t> block_;
  bool asleep_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace mnau::platform
