/*
 * Samples the curve once when built and keeps the running length at each sample. point_at()
 * searches that table to turn a share of the length into a segment and a parameter within it.
 * Lengths are sums of straight chords, so even spacing is a close approximation.
 */
#include "platform/tween/path.h"

#include <algorithm>
#include <stdexcept>

namespace mnau::platform {

CatmullRomPath::CatmullRomPath(std::vector<Vec3> points) : points_(std::move(points)) {
  if (points_.empty()) throw std::invalid_argument("a curve needs at least one point");
  // One point a becomes a, a, a, a; two become a, a, b, b; three become a, a, b, c, c.
  if (points_.size() < 4) {
    points_.insert(points_.begin(), points_.front());
    points_.push_back(points_.back());
    if (points_.size() < 4) points_.push_back(points_.back());
  }

  size_t segments = points_.size() - 3;
  lengths_.reserve(segments * kSamplesPerSegment + 1);
  lengths_.push_back(0);
  Vec3 prev = points_[1];
  // Summed in double so that rounding does not build up over many short chords.
  double total = 0;
  for (size_t s = 0; s < segments; ++s)
    for (int i = 1; i <= kSamplesPerSegment; ++i) {
      Vec3 p = segment_point(s, static_cast<float>(i) / kSamplesPerSegment);
      total += (p - prev).length();
      lengths_.push_back(static_cast<float>(total));
      prev = p;
    }
  total_ = static_cast<float>(total);
}

// Gives p1 at t = 0 and p2 at t = 1, so neighbouring segments join.
Vec3 CatmullRomPath::segment_point(size_t s, float t) const {
  const Vec3 &p0 = points_[s], &p1 = points_[s + 1], &p2 = points_[s + 2], &p3 = points_[s + 3];
  float t2 = t * t, t3 = t2 * t;
  return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
         0.5f;
}

Vec3 CatmullRomPath::point_at(float u) const {
  if (!(u > 0) || total_ <= 0) return start();
  if (u >= 1) return end();
  float target = u * total_;
  // First sample at or beyond the target length; interpolate the curve parameter
  // between it and the one before.
  auto it = std::lower_bound(lengths_.begin(), lengths_.end(), target);
  size_t hi = static_cast<size_t>(it - lengths_.begin());
  if (hi == 0) return start();
  if (hi >= lengths_.size()) return end();
  size_t lo = hi - 1;
  float span = lengths_[hi] - lengths_[lo];
  float f = span > 0 ? (target - lengths_[lo]) / span : 0;
  // With 24 samples per segment, lo = 30 and f = 0.5 mean segment 1 at t = 6.5 / 24, about 0.27.
  size_t segment = lo / kSamplesPerSegment;
  float t = (static_cast<float>(lo % kSamplesPerSegment) + f) / kSamplesPerSegment;
  return segment_point(segment, t);
}

}  // namespace mnau::platform
