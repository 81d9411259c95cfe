#pragma once
// Geometry of drawn paths: Catmull-Rom smoothing and the triangulated strip (round caps
// and round joins) that the renderer draws. Pure functions, no engine state, so they can
// run on every pointer move and be tested in isolation.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/math.h"

namespace mnau::platform {

// A triangle list in the path's local space. u runs 0 -> 1 along the path (caps clamp
// to the ends), v 0 -> 1 across it from the right-hand edge to the left-hand one; a
// renderer that tiles the texture can scale u by length / width.
struct StripMesh {
  std::vector<Vec2> positions;
  std::vector<Vec2> uvs;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;
  float length = 0;  // of the path the strip follows

  void clear() {
    positions.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
    length = 0;
  }
  size_t vertex_count() const { return positions.size(); }
  size_t triangle_count() const { return indices.size() / 3; }
};

// One point of the centripetal Catmull-Rom curve between p1 and p2 (t in 0..1), with p0
// and p3 as the neighbours that set the end tangents. Centripetal knots keep the curve
// from looping or overshooting where short and long segments meet (a doubled corner).
Vec2 catmull_rom(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t);

// The smoothed path through points: every segment is split into `subdivisions` pieces
// that follow the curve; 0 or 1 copies the points unchanged. The curve passes through
// every input point. A closed path is smoothed across its closing segment too; its
// output does not repeat the first point at the end. Consecutive duplicate points are
// dropped first, so the output has no zero-length segment.
void smooth_path(std::span<const Vec2> points, bool closed, int subdivisions, std::vector<Vec2>& out);

struct StripStyle {
  float width = 0.2f;
  Color color{};
  // Arc pieces in a full turn; caps use half, joins the share of their angle.
  int round_segments = 16;
};

// Appends nothing for an empty path; a single point gives a round dot; an open path
// gets round caps at both ends; a closed path joins its last point to its first.
void build_strip(std::span<const Vec2> path, bool closed, const StripStyle& style, StripMesh& out);

}  // namespace mnau::platform
