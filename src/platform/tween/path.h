#pragma once
// A Catmull-Rom curve through control points, walked by arc length. The first and
// last points only shape the end tangents: the curve runs from points[1] to
// points[n-2] through every point between. Repeating the end points ([a, a, b, c, c])
// makes a curve from a to c through b.
#include <vector>

#include "platform/engine/math.h"

namespace mnau::platform {

class CatmullRomPath {
 public:
  // Needs at least one point. With fewer than four there are no tangent points to
  // spare, so the ends are doubled and the curve runs through all of them.
  explicit CatmullRomPath(std::vector<Vec3> points);

  // Point at fraction u of the curve's length (0: start, 1: end; clamped).
  // Equal steps of u are equal distances along the curve.
  Vec3 point_at(float u) const;
  float length() const { return total_; }
  Vec3 start() const { return points_[1]; }
  Vec3 end() const { return points_[points_.size() - 2]; }

 private:
  static constexpr int kSamplesPerSegment = 24;
  Vec3 segment_point(size_t segment, float t) const;

  std::vector<Vec3> points_;
  // Cumulative length at each sample: kSamplesPerSegment per segment, plus the start.
  std::vector<float> lengths_;
  float total_ = 0;
};

}  // namespace mnau::platform
