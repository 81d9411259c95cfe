#pragma once
// PathCollider2D: one collider made of many shapes along a path, so a whole drawn line
// enters and leaves triggers once, carries one name and layer, and is switched off as
// one. Capsule chains are a box per segment plus a circle at every point (round caps
// and joins, nothing for a ball to catch on); box chains are the boxes alone.
// PathLine fills it on every full rebuild.
#include <span>
#include <vector>

#include "platform/physics/collider.h"

namespace mnau::platform {

enum class PathColliderKind { Capsule, Box };

class PathCollider2D final : public Collider2D {
  MNAU_COMPONENT(PathCollider2D)
 public:
  // Fields: the common collider ones plus "points", "closed", "radius", "kind".
  static void describe(FieldTable<PathCollider2D>& t);

  // Replaces the path (node-local points) and rebuilds the shapes once.
  void set_path(std::span<const Vec2> points, bool closed, float radius, PathColliderKind kind);
  const std::vector<Vec2>& points() const { return points_; }
  bool closed() const { return closed_; }
  float radius() const { return radius_; }
  PathColliderKind kind() const { return kind_; }

  // The segments that become shapes: nearly straight runs are merged and tiny steps
  // dropped, so a finely smoothed path does not cost a shape per sub-segment.
  static void simplify(std::span<const Vec2> points, bool closed, float radius, std::vector<Vec2>& out);

 protected:
  void build_shapes(ShapeSink& sink, const Affine2& to_body) const override;

 private:
  std::vector<Vec2> points_;  // already simplified
  bool closed_ = false;
  float radius_ = 0.1f;
  PathColliderKind kind_ = PathColliderKind::Capsule;
};

}  // namespace mnau::platform
