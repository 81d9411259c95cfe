#include "platform/softbody/shape_matching.h"

#include <algorithm>
#include <cmath>

namespace mnau::platform {

Vec2 weighted_centroid(std::span<const Vec2> points, std::span<const float> masses) {
  Vec2 sum{};
  float total = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    float m = i < masses.size() ? masses[i] : 0.0f;
    sum += points[i] * m;
    total += m;
  }
  if (total > 1e-9f) return sum / total;
  sum = {};
  for (Vec2 p : points) sum += p;
  return points.empty() ? Vec2{} : sum / static_cast<float>(points.size());
}

ShapeFit fit_shape(std::span<const Vec2> points, std::span<const float> masses, std::span<const Vec2> rest_offsets,
                   float reference_angle) {
  ShapeFit fit;
  fit.centroid = weighted_centroid(points, masses);
  float total = 0;
  for (float m : masses) total += m;
  bool equal = total <= 1e-9f;
  // The optimal 2D rotation maximises sum m * dot(R r, q): its angle is atan2 of the
  // summed cross and dot products.
  float s = 0, c = 0;
  size_t n = std::min(points.size(), rest_offsets.size());
  for (size_t i = 0; i < n; ++i) {
    float m = equal ? 1.0f : (i < masses.size() ? masses[i] : 0.0f);
    Vec2 q = points[i] - fit.centroid, r = rest_offsets[i];
    s += m * Vec2::cross(r, q);
    c += m * Vec2::dot(r, q);
  }
  float a = (s == 0 && c == 0) ? reference_angle : std::atan2(s, c);
  // Nearest full turn to the reference.
  float turns = std::round((reference_angle - a) / (2 * kPi));
  a += turns * 2 * kPi;
  fit.angle = a;
  fit.cos_a = std::cos(a);
  fit.sin_a = std::sin(a);
  return fit;
}

float signed_area(std::span<const Vec2> ring) {
  float twice = 0;
  size_t n = ring.size();
  if (n < 3) return 0;
  // Relative to the first point, so a ring far from the origin keeps its precision.
  Vec2 o = ring[0];
  for (size_t i = 1; i + 1 < n; ++i) twice += Vec2::cross(ring[i] - o, ring[i + 1] - o);
  return twice * 0.5f;
}

std::vector<Vec2> rest_offsets(std::span<const Vec2> rest, std::span<const float> masses) {
  Vec2 c = weighted_centroid(rest, masses);
  std::vector<Vec2> out;
  out.reserve(rest.size());
  for (Vec2 p : rest) out.push_back(p - c);
  return out;
}

}  // namespace mnau::platform
