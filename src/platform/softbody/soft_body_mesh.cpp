// The deformed look of a soft body: its outline and a triangle fan with uvs from the
// rest shape, in the node's space.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/node.h"
#include "platform/softbody/box2d_convert.h"
#include "platform/softbody/soft_body.h"

namespace mnau::platform {

using softbody_detail::from_b2;

void SoftBody::outline(std::vector<Vec2>& out) const {
  out.clear();
  Affine2 inv = node().world_matrix().inverse();
  for (const auto& p : points_) out.push_back(inv.apply(from_b2(p.body->GetPosition())));
}

void SoftBody::build_mesh(SoftBodyMesh& out) const {
  out.positions.clear();
  out.uvs.clear();
  out.indices.clear();
  size_t n = points_.size();
  if (n < 3) return;
  Affine2 inv = node().world_matrix().inverse();
  float sign = rest_area_ < 0 ? -1.0f : 1.0f;
  float pr = point_radius_scaled();
  // Rest outline pushed out by the point radius, in node units, for the uvs.
  float local_r = point_radius;
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  std::vector<Vec2> rest_out(n);
  for (size_t i = 0; i < n; ++i) {
    Vec2 d = rest_local_[(i + 1) % n] - rest_local_[(i + n - 1) % n];
    Vec2 nrm = Vec2{d.y, -d.x}.normalized() * sign;
    rest_out[i] = rest_local_[i] + nrm * local_r;
    lo = {std::min(lo.x, rest_out[i].x), std::min(lo.y, rest_out[i].y)};
    hi = {std::max(hi.x, rest_out[i].x), std::max(hi.y, rest_out[i].y)};
  }
  Vec2 size{std::max(hi.x - lo.x, 1e-6f), std::max(hi.y - lo.y, 1e-6f)};
  // Image rows run downwards: v = 0 at the top of the rest shape.
  auto uv = [&](Vec2 p) { return Vec2{(p.x - lo.x) / size.x, (hi.y - p.y) / size.y}; };
  Vec2 rest_c = weighted_centroid(rest_local_, mass_);
  out.positions.push_back(inv.apply(fit_.centroid));
  out.uvs.push_back(uv(rest_c));
  for (size_t i = 0; i < n; ++i) {
    Vec2 p = from_b2(points_[i].body->GetPosition());
    Vec2 d = from_b2(points_[(i + 1) % n].body->GetPosition()) - from_b2(points_[(i + n - 1) % n].body->GetPosition());
    Vec2 nrm = Vec2{d.y, -d.x}.normalized() * sign;
    out.positions.push_back(inv.apply(p + nrm * pr));
    out.uvs.push_back(uv(rest_out[i]));
  }
  for (size_t i = 0; i < n; ++i) {
    out.indices.push_back(0);
    out.indices.push_back(static_cast<int>(1 + i));
    out.indices.push_back(static_cast<int>(1 + (i + 1) % n));
  }
}

}  // namespace mnau::platform
