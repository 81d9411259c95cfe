#pragma once
// Sound clips: WAV files read through SDL (so the same code reads them from an
// Android package later), converted to 16-bit mono or stereo and kept in memory.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_RWops;

namespace mnau::platform {

struct AudioClip {
  std::string path;  // as named in content, for messages
  int sample_rate = 0;
  int channels = 0;              // 1 or 2
  std::vector<int16_t> samples;  // interleaved

  int64_t frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
  // Seconds at pitch 1.
  double length() const { return sample_rate ? static_cast<double>(frames()) / sample_rate : 0.0; }
};

// Reads any WAV that SDL reads (8/16/32-bit integer, float, mono to 7.1; more than
// two channels are mixed down to stereo). Throws std::runtime_error naming the file.
std::shared_ptr<const AudioClip> load_wav(const std::filesystem::path& file, std::string path);

// Where a clip named in content lives: relative names are under the assets folder
// ("sounds/yum.wav"); a name without an extension gets ".wav".
std::filesystem::path resolve_clip_path(const std::string& path, const std::filesystem::path& assets_dir);

// Decoded samples above this size (a melody) are not kept once the sound output has
// its own copy: three melodies would hold 9 MB for the whole run.
constexpr size_t kKeptClipBytes = 512 * 1024;
inline bool is_large_clip(const AudioClip& clip) { return clip.samples.size() * sizeof(int16_t) > kKeptClipBytes; }

// A long clip (a melody) played from its file, a few small blocks ahead of the mixer,
// instead of held whole in memory: 16-bit PCM, mono or stereo, as the game's melodies are.
struct StreamedClip {
  std::string path;  // as named in content, for messages
  std::filesystem::path file;
  int sample_rate = 0;
  int channels = 0;
  int64_t data_offset = 0;  // bytes from the start of the file to the first sample
  int64_t frames = 0;

  double length() const { return sample_rate ? static_cast<double>(frames) / sample_rate : 0.0; }
  size_t bytes() const { return static_cast<size_t>(frames) * static_cast<size_t>(channels) * sizeof(int16_t); }
};

// The WAV file's layout when it can be played from the file (16-bit PCM, one or two
// channels, samples present); nullopt otherwise (load_wav reads those, or names the problem).
std::optional<StreamedClip> streamed_wav(const std::filesystem::path& file, std::string path);
// Such a clip in a file that can be played from the file is: only its few blocks ahead
// of the mixer are in memory, never the whole melody.
inline bool is_streamed_clip(const StreamedClip& clip) { return clip.bytes() > kKeptClipBytes; }

// Reads a streamed clip's samples in order; rewind() starts over (a loop).
class ClipReader {
 public:
  explicit ClipReader(const StreamedClip& clip);
  ~ClipReader();
  ClipReader(const ClipReader&) = delete;
  ClipReader& operator=(const ClipReader&) = delete;
  // Up to `frames` frames into out (interleaved); fewer at the end of the clip, 0 after
  // it or when the file cannot be read any more.
  size_t read(int16_t* out, size_t frames);
  void rewind();
  const StreamedClip& clip() const { return clip_; }

 private:
  StreamedClip clip_;
  ::SDL_RWops* rw_ = nullptr;
  int64_t at_ = 0;  // frames read
};

// Clips by resolved file. Small clips are read once per run and kept (clips are
// immutable); a large one is read again at each call and kept by nobody but the caller.
std::shared_ptr<const AudioClip> cached_clip(const std::string& path,
                                             const std::filesystem::path& assets_dir);
// Throws as load_wav() does when the clip cannot be read; each file is read at most
// once per run for this (content checks a clip when a scene loads), a clip played from
// its file only as far as its layout.
void check_clip(const std::string& path, const std::filesystem::path& assets_dir);

}  // namespace mnau::platform
