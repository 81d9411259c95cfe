#pragma once
// Writes 16-bit mono PCM WAV files for the sound generators. Samples are floats in
// [-1, 1] (clamped), scaled by `full_scale`.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mnau::tools {

// False when the file cannot be written in full.
inline bool write_wav_mono16(const std::string& path, const std::vector<float>& samples, int rate,
                             float full_scale) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);                                  // format chunk size
  u16(1);                                   // PCM
  u16(1);                                   // mono
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 2);     // bytes per second
  u16(2);                                   // bytes per frame
  u16(16);                                  // bits per sample
  std::fwrite("data", 1, 4, f);
  u32(data);
  for (float v : samples) u16(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -1.0f, 1.0f) * full_scale)));
  bool ok = !std::ferror(f);
  return std::fclose(f) == 0 && ok;
}

}  // namespace mnau::tools
