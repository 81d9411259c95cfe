// Generates the game's sound effects as 16-bit mono WAV files. Run at build time;
// nothing is downloaded. Each sound is a few lines of synthesis. The melodies are
// composed in music_gen.cpp.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "wav_file.h"

namespace {

// The generators turn seconds into sample counts with this rate and write_wav puts it in the file
// header, so both must use the same value or pitch and length shift.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

// Full scale 32000 stays a little below the 16-bit maximum of 32767. Samples beyond [-1, 1] are
// clamped by the writer, so a loud mix flattens instead of wrapping round.
bool write_wav(const std::filesystem::path& path, const Samples& s) {
  return mnau::tools::write_wav_mono16(path.string(), s, kRate, 32000);
}

// A tone whose frequency moves from f0 to f1, with a quick attack and an exponential tail.
Samples tone(double seconds, double f0, double f1, double decay, double harmonics = 0.3, double amp = 0.6) {
  // The fraction is cut off: 0.25 s gives 5512 samples, not 5512.5.
  Samples out(static_cast<size_t>(seconds * kRate));
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate, k = t / seconds;
    double f = f0 + (f1 - f0) * k;
    // The phase is summed sample by sample because the frequency moves. Using sin(2 * kPi * f * t)
    // would sweep twice as far: 600 to 300 Hz would end at 0 Hz.
    phase += 2 * kPi * f / kRate;
    // The attack climbs from zero to full in 5 ms (0.005 * 200 = 1), so a tone starts without a
    // click, also inside concat.
    double env = std::min(1.0, t * 200) * std::exp(-decay * t);
    out[i] = static_cast<float>(amp * env * (std::sin(phase) + harmonics * std::sin(2 * phase)));
  }
  return out;
}

Samples noise(double seconds, double decay, double amp, unsigned seed) {
  // The fixed seed makes a sound's noise repeat from run to run.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1, 1);
  Samples out(static_cast<size_t>(seconds * kRate));
  float low = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // A one-pole low-pass that dulls the hiss. The weights add up to 1, so low stays within [-1,
    // 1] and the output within amp.
    low = 0.85f * low + 0.15f * d(rng);
    out[i] = static_cast<float>(amp * std::exp(-decay * t) * low);
  }
  return out;
}

Samples concat(std::initializer_list<Samples> parts) {
  Samples out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Samples mix(const Samples& a, const Samples& b) {
  Samples out(std::max(a.size(), b.size()));
  // The shorter sound counts as silence past its end, and the sum is not scaled down.
  for (size_t i = 0; i < out.size(); ++i) out[i] = (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sound_gen OUTPUT_DIR\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  // Each name becomes a file name. The functions delay synthesis until the loop below, which holds
  // one finished sound at a time.
  const std::vector<std::pair<std::string, std::function<Samples()>>> sounds = {
      {"failed", [] { return concat({tone(0.2, 440, 415, 4), tone(0.2, 392, 370, 4), tone(0.5, 330, 262, 3)}); }},
      {"meow1", [] { return tone(0.45, 620, 420, 3, 0.6, 0.5); }},
      {"elektrika", [] { return mix(noise(0.35, 6, 0.7, 3), tone(0.35, 120, 90, 5, 0.8, 0.3)); }},
      {"wobble1", [] { return tone(0.25, 180, 140, 8, 0.2); }},
      {"wobble2", [] { return tone(0.25, 200, 150, 8, 0.2); }},
      {"wobble3", [] { return tone(0.25, 220, 170, 8, 0.2); }},
      {"yum", [] { return concat({tone(0.12, 500, 700, 10), tone(0.18, 700, 900, 8)}); }},
      {"flush_button", [] { return tone(0.1, 900, 700, 20); }},
      {"flush", [] { return noise(1.2, 2, 0.6, 7); }},
      {"well", [] { return concat({tone(0.15, 523, 523, 6), tone(0.15, 659, 659, 6), tone(0.4, 784, 784, 4)}); }},
      {"puk1", [] { return tone(0.15, 600, 300, 15); }},
      {"puk2", [] { return tone(0.15, 700, 350, 15); }},
      {"puk3", [] { return tone(0.15, 800, 400, 15); }},
      {"coin_well_done", [] { return tone(0.08, 1320, 1320, 25, 0.1, 0.4); }},
      {"konfety", [] { return mix(noise(0.5, 5, 0.5, 11), tone(0.3, 1000, 1500, 6, 0.1, 0.2)); }},
      {"hit01", [] { return tone(0.1, 300, 200, 25); }},
      {"positivewin", [] { return concat({tone(0.1, 784, 784, 10), tone(0.1, 988, 988, 10), tone(0.3, 1175, 1175, 5)}); }},
      {"respawn", [] { return tone(0.4, 300, 900, 4, 0.3, 0.4); }},
      {"button_over", [] { return tone(0.05, 1200, 1200, 40, 0.0, 0.25); }},
      {"button_click", [] { return tone(0.07, 800, 600, 30, 0.1, 0.4); }},
  };
  for (const auto& [name, make] : sounds)
    if (!write_wav(dir / (name + ".wav"), make())) {
      // The first failure ends the run with files already written left in place.
      std::fprintf(stderr, "sound_gen: cannot write %s\n", (dir / (name + ".wav")).string().c_str());
      return 1;
    }
  return 0;
}
