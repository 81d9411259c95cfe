#include "app/difficulty.h"

#include <algorithm>
#include <random>

namespace mnau::app {

namespace {

constexpr unsigned kSeed = 20261224;
constexpr float kInset = 0.05f;   // of the frame, so no point lands on its border walls
constexpr float kMaxStep = 0.3f;  // of the frame, between a stroke's points

// The family in frame coordinates (0-1 each way), drawn once.
const std::vector<Stroke>& unit_family() {
  static const std::vector<Stroke> family = [] {
    std::mt19937 rng(kSeed);
    std::uniform_real_distribution<float> where(kInset, 1 - kInset), step(-kMaxStep, kMaxStep);
    std::uniform_int_distribution<int> points(2, 4);
    std::vector<Stroke> out;
    for (int i = 0; i < kRandomStrokes; ++i) {
      Stroke s{{where(rng), where(rng)}};
      for (int n = points(rng); static_cast<int>(s.size()) < n;) {
        platform::Vec2 p = s.back();
        s.push_back({std::clamp(p.x + step(rng), kInset, 1 - kInset), std::clamp(p.y + step(rng), kInset, 1 - kInset)});
      }
      out.push_back(std::move(s));
    }
    return out;
  }();
  return family;
}

}  // namespace

std::vector<Stroke> random_strokes(platform::Vec2 lo, platform::Vec2 hi) {
  std::vector<Stroke> out = unit_family();
  for (Stroke& s : out)
    for (platform::Vec2& p : s) p = {lo.x + p.x * (hi.x - lo.x), lo.y + p.y * (hi.y - lo.y)};
  return out;
}

}  // namespace mnau::app
