/*
 * Decodes WAV files into 16-bit samples in memory, or finds where a file's samples lie so that
 * they can be read piece by piece. load_wav() leaves the decoding to SDL, while streamed_wav()
 * walks the file's chunks itself and yields the layout a ClipReader reads by. cached_clip() and
 * check_clip() share one cache for the whole process, keyed by resolved file: small clips stay in
 * it whole, larger ones leave just a mark that they could be read.
 */
#include "platform/audio/audio_clip.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace mnau::platform {

std::shared_ptr<const AudioClip> load_wav(const std::filesystem::path& file, std::string path) {
  auto fail = [&](const std::string& why) -> std::runtime_error {
    return std::runtime_error("cannot read sound '" + file.string() + "': " + why);
  };
  SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
  if (!rw) throw fail(SDL_GetError());
  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  // The 1 hands rw over to SDL, which closes it on failure too, so it must not be closed here.
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &data, &length)) throw fail(SDL_GetError());
  std::unique_ptr<Uint8, void (*)(Uint8*)> owned(data, SDL_FreeWAV);
  // A header without samples is a file cut short, not a silence anyone meant.
  if (!data || length == 0) throw fail("it holds no samples");

  const int out_channels = spec.channels >= 2 ? 2 : 1;
  SDL_AudioCVT cvt;
  // Source and target rate are the same, so only the sample format and channel count can change.
  // The result is 0 when no conversion is needed, 1 when one is, and negative on error.
  int rc = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                             static_cast<Uint8>(out_channels), spec.freq);
  if (rc < 0) throw fail(SDL_GetError());

  auto clip = std::make_shared<AudioClip>();
  clip->path = std::move(path);
  clip->sample_rate = spec.freq;
  clip->channels = out_channels;
  if (rc == 0) {  // already 16-bit in the right layout
    clip->samples.resize(length / sizeof(int16_t));
    std::memcpy(clip->samples.data(), data, clip->samples.size() * sizeof(int16_t));
  } else {
    // SDL converts in place and may need more room on the way than the input takes, so the buffer
    // is len_mult times the input length. The size of the result is len_cvt.
    std::vector<Uint8> buffer(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
    std::memcpy(buffer.data(), data, length);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) < 0) throw fail(SDL_GetError());
    clip->samples.resize(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
    std::memcpy(clip->samples.data(), buffer.data(), clip->samples.size() * sizeof(int16_t));
  }
  // A partial last frame cannot be played.
  clip->samples.resize(clip->samples.size() - clip->samples.size() % static_cast<size_t>(out_channels));
  return clip;
}

namespace {

// The top byte is made unsigned before its shift, since as an int it could run into the sign bit.
// Bytes 44 AC 00 00 (hex) give 44100.
uint32_t le32(const Uint8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const Uint8* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Walks the chunks until the samples are found and notes their place without reading them. A
// format chunk that fits must come first; any other layout gives nullopt, and callers then turn to
// load_wav().
std::optional<StreamedClip> streamed_wav(const std::filesystem::path& file, std::string path) {
  SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
  if (!rw) return std::nullopt;
  std::unique_ptr<SDL_RWops, int (*)(SDL_RWops*)> closing(rw, SDL_RWclose);
  const Sint64 size = SDL_RWsize(rw);
  Uint8 head[12];
  if (SDL_RWread(rw, head, 1, 12) != 12 || std::memcmp(head, "RIFF", 4) || std::memcmp(head + 8, "WAVE", 4))
    return std::nullopt;
  StreamedClip clip;
  bool pcm16 = false;
  for (Uint8 chunk[8]; SDL_RWread(rw, chunk, 1, 8) == 8;) {
    const int64_t at = SDL_RWtell(rw), length = le32(chunk + 4);
    if (!std::memcmp(chunk, "fmt ", 4) && length >= 16) {
      Uint8 f[40] = {};
      // At most 40 bytes are read, whatever length the chunk claims, and fewer than 16 would leave
      // the basic fields incomplete.
      if (SDL_RWread(rw, f, 1, std::min<size_t>(sizeof f, static_cast<size_t>(length))) < 16) return std::nullopt;
      uint16_t format = le16(f);
      // WAVE_FORMAT_EXTENSIBLE names the real format in its sub-format's first bytes.
      if (format == 0xFFFE && length >= 26) format = le16(f + 24);
      clip.channels = le16(f + 2);
      clip.sample_rate = static_cast<int>(le32(f + 4));
      // This also guarantees one or two channels, so the division that counts the frames below
      // never divides by zero.
      pcm16 = format == 1 && le16(f + 14) == 16 && le16(f + 12) == clip.channels * 2 &&
              (clip.channels == 1 || clip.channels == 2) && clip.sample_rate > 0;
    } else if (!std::memcmp(chunk, "data", 4)) {
      if (!pcm16) return std::nullopt;  // no format before the samples
      // A file cut short plays what it has.
      clip.data_offset = at;
      // With 1000 bytes announced, 600 left in the file and stereo samples, this gives 600 / 4 =
      // 150 frames.
      clip.frames = std::min<int64_t>(length, size - at) / (clip.channels * 2);
      if (clip.frames <= 0) return std::nullopt;
      clip.path = std::move(path);
      clip.file = file;
      return clip;
    }
    // Chunks are padded to an even length, so one of 5 bytes is followed by a pad byte. Seeking
    // from the chunk's start makes it irrelevant how much of it was read.
    if (SDL_RWseek(rw, at + length + (length & 1), RW_SEEK_SET) < 0) return std::nullopt;
  }
  return std::nullopt;
}

ClipReader::ClipReader(const StreamedClip& clip) : clip_(clip) {
  rw_ = SDL_RWFromFile(clip_.file.string().c_str(), "rb");
  rewind();
}

ClipReader::~ClipReader() {
  if (rw_) SDL_RWclose(rw_);
}

// A failed seek closes the file and leaves rw_ null, the state in which read() returns 0 from then
// on.
void ClipReader::rewind() {
  at_ = 0;
  if (rw_ && SDL_RWseek(rw_, clip_.data_offset, RW_SEEK_SET) < 0) {
    SDL_RWclose(rw_);
    rw_ = nullptr;
  }
}

size_t ClipReader::read(int16_t* out, size_t frames) {
  if (!rw_ || at_ >= clip_.frames) return 0;
  // The limit keeps chunks that follow the samples in the file from being played as sound.
  frames = std::min<size_t>(frames, static_cast<size_t>(clip_.frames - at_));
  const size_t frame_bytes = static_cast<size_t>(clip_.channels) * sizeof(int16_t);
  size_t got = SDL_RWread(rw_, out, frame_bytes, frames);
  // WAV samples are little-endian; on a little-endian machine the swap changes nothing.
  for (size_t i = 0; i < got * static_cast<size_t>(clip_.channels); ++i) out[i] = static_cast<int16_t>(SDL_SwapLE16(out[i]));
  at_ += static_cast<int64_t>(got);
  return got;
}

std::filesystem::path resolve_clip_path(const std::string& path, const std::filesystem::path& assets_dir) {
  std::filesystem::path p = path;
  if (!p.has_extension()) p += ".wav";
  return p.is_absolute() ? p : assets_dir / p;
}

namespace {

struct ClipCache {
  std::unordered_map<std::string, std::shared_ptr<const AudioClip>> kept;
  std::unordered_set<std::string> readable;
};

ClipCache& clip_cache() {
  static ClipCache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const AudioClip> cached_clip(const std::string& path,
                                             const std::filesystem::path& assets_dir) {
  ClipCache& cache = clip_cache();
  std::filesystem::path file = resolve_clip_path(path, assets_dir);
  // Normalizing lets "sounds/./yum.wav" and "sounds/yum.wav" share one entry.
  std::string key = file.lexically_normal().string();
  if (auto it = cache.kept.find(key); it != cache.kept.end()) return it->second;
  auto clip = load_wav(file, path);
  // Reached only when load_wav() did not throw, so a file that failed is tried again at the next
  // call.
  cache.readable.insert(key);
  if (!is_large_clip(*clip)) cache.kept.emplace(key, clip);
  return clip;
}

void check_clip(const std::string& path, const std::filesystem::path& assets_dir) {
  std::filesystem::path file = resolve_clip_path(path, assets_dir);
  std::string key = file.lexically_normal().string();
  if (clip_cache().readable.count(key)) return;
  if (auto streamed = streamed_wav(file, path); streamed && is_streamed_clip(*streamed)) {
    clip_cache().readable.insert(key);
    return;
  }
  // Small clips and formats that cannot be streamed are decoded whole here. A small one is then
  // already cached for its first play, and a bad file throws.
  cached_clip(path, assets_dir);
}

}  // namespace mnau::platform
