#include "platform/pathline/path_collider.h"

#include <algorithm>
#include <cmath>

namespace mnau::platform {
namespace {

float distance_to_segment(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float l2 = ab.length_squared();
  float t = l2 > 0 ? std::clamp(Vec2::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
  return (p - (a + ab * t)).length();
}

// Longest run merged into one shape; keeps simplification linear in the point count.
constexpr size_t kMaxRun = 16;
// Turns gentler than this (cosine of 30 degrees) need no circle at their joint: the notch
// left between the boxes is under 4 % of the radius deep.
constexpr float kRoundTurnCos = 0.866f;
// Shorter steps than this give Box2D polygons it cannot take; their circles cover them.
constexpr float kMinStep = 0.01f;

}  // namespace

void PathCollider2D::describe(FieldTable<PathCollider2D>& t) {
  describe_common(t);
  t.field("points", &PathCollider2D::points_)
      .field("closed", &PathCollider2D::closed_)
      .field("radius", &PathCollider2D::radius_)
      .enumeration("kind", &PathCollider2D::kind_,
                   {{"capsule", PathColliderKind::Capsule}, {"box", PathColliderKind::Box}});
}

void PathCollider2D::simplify(std::span<const Vec2> points, bool closed, float radius, std::vector<Vec2>& out) {
  out.clear();
  if (points.empty()) return;
  // Keep the shapes within a tenth of the width of the true path (Box2D adds a skin of
  // 0.01 round every polygon anyway).
  float tol = std::clamp(radius * 0.2f, 1e-4f, 0.02f);
  size_t n = points.size();
  size_t anchor = 0;
  out.push_back(points[0]);
  for (size_t i = 2; i < n; ++i) {
    bool fits = i - anchor <= kMaxRun;
    for (size_t k = anchor + 1; fits && k < i; ++k)
      fits = distance_to_segment(points[k], points[anchor], points[i]) <= tol;
    if (!fits) {
      // The run ends at the previous point; a step too short to be a shape is folded
      // into the next one.
      anchor = i - 1;
      if ((points[anchor] - out.back()).length() >= kMinStep) out.push_back(points[anchor]);
    }
  }
  Vec2 last = points[n - 1];
  if (n > 1) {
    if (out.size() > 1 && (last - out.back()).length() < kMinStep) out.back() = last;
    else if ((last - out.back()).length() >= kMinStep) out.push_back(last);
  }
  if (closed)
    while (out.size() > 2 && (out.back() - out.front()).length() < kMinStep) out.pop_back();
}

void PathCollider2D::set_path(std::span<const Vec2> points, bool closed, float radius, PathColliderKind kind) {
  simplify(points, closed, radius, points_);
  closed_ = closed;
  radius_ = radius;
  kind_ = kind;
  shape_changed();
}

void PathCollider2D::build_shapes(ShapeSink& sink, const Affine2& to_body) const {
  size_t n = points_.size();
  if (n == 0) return;
  float scale = std::sqrt(std::fabs(to_body.a * to_body.d - to_body.b * to_body.c));
  float r = std::max(radius_ * scale, 0.005f);
  // Points are node-local; the common offset moves the whole path.
  auto at = [&](size_t i) { return to_body.apply(points_[i] + offset_); };
  if (n == 1) {
    sink.circle(at(0), r);
    return;
  }
  size_t segments = (closed_ && n >= 3) ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    Vec2 a = at(i), b = at((i + 1) % n);
    Vec2 d = b - a;
    float len = d.length();
    if (len < 1e-4f) continue;
    Vec2 side = Vec2{-d.y, d.x} * (r / len);
    Vec2 quad[4] = {a - side, b - side, b + side, a + side};
    sink.polygon(quad, 4);
  }
  if (kind_ != PathColliderKind::Capsule) return;
  // Circles round the ends and the sharper turns; at a gentle turn the notch between the
  // two boxes is shallower than Box2D's own skin, and every shape less keeps the rebuild
  // cheap. The boxes carry the mass; the circles only round the outline.
  bool loop = closed_ && n >= 3;
  for (size_t i = 0; i < n; ++i) {
    bool end = !loop && (i == 0 || i + 1 == n);
    if (!end) {
      Vec2 a = points_[(i + n - 1) % n], p = points_[i], b = points_[(i + 1) % n];
      Vec2 d0 = (p - a).normalized(), d1 = (b - p).normalized();
      if (Vec2::dot(d0, d1) > kRoundTurnCos) continue;
    }
    sink.circle(at(i), r, 0.0f);
  }
}

}  // namespace mnau::platform
