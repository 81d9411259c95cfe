#pragma once
// Sound clips: WAV files read through SDL (so the same code reads them from an
// Android package later), converted to 16-bit mono or stereo and kept in memory.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

// Clips by resolved file. Small clips are read once per run and kept (clips are
// immutable); a large one is read again at each call and kept by nobody but the caller.
std::shared_ptr<const AudioClip> cached_clip(const std::string& path,
                                             const std::filesystem::path& assets_dir);
// Throws as load_wav() does when the clip cannot be read; each file is read at most
// once per run for this (content checks a clip when a scene loads).
void check_clip(const std::string& path, const std::filesystem::path& assets_dir);

}  // namespace mnau::platform
