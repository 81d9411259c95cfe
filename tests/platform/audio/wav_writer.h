/*
 * Renders the whole tone into memory, then writes a 44-byte header and the samples, since the
 * header states the data size before the data. Each channel of a frame gets the same value.
 */
#pragma once
// Writes small WAV files for the audio tests: a sine tone in any sample format SDL reads.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mnau::test {

enum class WavFormat { u8, s16, f32 };

struct Tone {
  int sample_rate = 48000;
  int channels = 1;
  WavFormat format = WavFormat::s16;
  double seconds = 0.25;
  double frequency = 440;
  double amplitude = 0.5;
};

inline void write_wav(const std::filesystem::path& file, const Tone& t) {
  const int bytes = t.format == WavFormat::u8 ? 1 : t.format == WavFormat::s16 ? 2 : 4;
  // The default 0.25 seconds at 48000 give 12000 frames, or 24000 bytes as mono s16.
  const auto frames = static_cast<uint32_t>(std::lround(t.seconds * t.sample_rate));
  std::vector<char> data;
  auto put = [&data](const void* p, size_t n) {
    data.insert(data.end(), static_cast<const char*>(p), static_cast<const char*>(p) + n);
  };
  for (uint32_t i = 0; i < frames; ++i) {
    double v = t.amplitude * std::sin(2 * M_PI * t.frequency * i / t.sample_rate);
    for (int c = 0; c < t.channels; ++c) {
      if (t.format == WavFormat::u8) {
        // Unsigned samples are centred on 128: a v of 0.5 gives 191.5, stored as 192. The
        // amplitude must stay within -1 to 1, which keeps results between 1 and 255.
        uint8_t s = static_cast<uint8_t>(std::lround(128 + v * 127));
        put(&s, 1);
      } else if (t.format == WavFormat::s16) {
        int16_t s = static_cast<int16_t>(std::lround(v * 32767));
        put(&s, 2);
      } else {
        float s = static_cast<float>(v);
        put(&s, 4);
      }
    }
  }
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first eight bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
  // the data header make 36.
  u32(static_cast<uint32_t>(36 + data.size()));
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(t.format == WavFormat::f32 ? 3 : 1);  // IEEE float or PCM
  u16(static_cast<uint16_t>(t.channels));
  u32(static_cast<uint32_t>(t.sample_rate));
  u32(static_cast<uint32_t>(t.sample_rate * t.channels * bytes));
  u16(static_cast<uint16_t>(t.channels * bytes));
  u16(static_cast<uint16_t>(bytes * 8));
  out.write("data", 4);
  u32(static_cast<uint32_t>(data.size()));
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace mnau::test
