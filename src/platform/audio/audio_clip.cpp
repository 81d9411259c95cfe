#include "platform/audio/audio_clip.h"

#include <SDL.h>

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
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &data, &length)) throw fail(SDL_GetError());
  std::unique_ptr<Uint8, void (*)(Uint8*)> owned(data, SDL_FreeWAV);
  // A header without samples is a file cut short, not a silence anyone meant.
  if (!data || length == 0) throw fail("it holds no samples");

  const int out_channels = spec.channels >= 2 ? 2 : 1;
  SDL_AudioCVT cvt;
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
  std::string key = file.lexically_normal().string();
  if (auto it = cache.kept.find(key); it != cache.kept.end()) return it->second;
  auto clip = load_wav(file, path);
  cache.readable.insert(key);
  if (!is_large_clip(*clip)) cache.kept.emplace(key, clip);
  return clip;
}

void check_clip(const std::string& path, const std::filesystem::path& assets_dir) {
  std::string key = resolve_clip_path(path, assets_dir).lexically_normal().string();
  if (!clip_cache().readable.count(key)) cached_clip(path, assets_dir);
}

}  // namespace mnau::platform
