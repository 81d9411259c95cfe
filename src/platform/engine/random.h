#pragma once
// The one random generator of the game, seedable from the command line and tests.
// The distributions are written out so results do not depend on the standard library.
#include <cstdint>

namespace mnau::platform {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { set_seed(seed); }
  void set_seed(uint64_t seed) {
    state_ = seed ? seed : 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 4; ++i) next();
  }
  // Uniform integer in [min, max) (min when max <= min).
  int range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(next() % span));
  }
  // Uniform float in [min, max], both ends reachable.
  float range(float min, float max) { return min + (max - min) * value(); }
  // Uniform in [0, 1].
  float value() { return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1); }
  uint64_t next() {
    // splitmix64: small, fast and fully determined by the seed.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  uint64_t state_ = 0;
};

}  // namespace mnau::platform
