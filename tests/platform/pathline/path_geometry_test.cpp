#include "platform/pathline/path_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace mnau::platform;

namespace {

float distance_to_segment(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float t = ab.length_squared() > 0 ? std::clamp(Vec2::dot(p - a, ab) / ab.length_squared(), 0.0f, 1.0f) : 0.0f;
  return (p - (a + ab * t)).length();
}

float distance_to_path(Vec2 p, const std::vector<Vec2>& path, bool closed) {
  float best = (p - path[0]).length();
  size_t n = path.size();
  size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) best = std::min(best, distance_to_segment(p, path[i], path[(i + 1) % n]));
  return best;
}

bool in_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  float d1 = Vec2::cross(b - a, p - a), d2 = Vec2::cross(c - b, p - b), d3 = Vec2::cross(a - c, p - c);
  // Points on a shared edge count as inside (the grid hits diagonals exactly).
  const float e = 1e-6f;
  bool neg = d1 < -e || d2 < -e || d3 < -e, pos = d1 > e || d2 > e || d3 > e;
  return !(neg && pos);
}

bool covered(const StripMesh& m, Vec2 p) {
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    if (in_triangle(p, m.positions[m.indices[t]], m.positions[m.indices[t + 1]], m.positions[m.indices[t + 2]]))
      return true;
  return false;
}

// The strip must be exactly the set of points within half a width of the path: round
// caps and joins included, nothing sticking out. Checked on a grid with a small margin
// for the polygonal arcs.
void expect_strip_is_round_sweep(const std::vector<Vec2>& path, bool closed, float width) {
  StripStyle style;
  style.width = width;
  style.round_segments = 32;
  StripMesh m;
  build_strip(path, closed, style, m);
  ASSERT_FALSE(m.indices.empty());
  float hw = width / 2;
  Vec2 lo = path[0], hi = path[0];
  for (Vec2 p : path) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  int misses = 0, extras = 0;
  for (float x = lo.x - width; x <= hi.x + width; x += width / 9)
    for (float y = lo.y - width; y <= hi.y + width; y += width / 9) {
      Vec2 p{x, y};
      float d = distance_to_path(p, path, closed);
      bool c = covered(m, p);
      if (d < hw * 0.97f && !c) ++misses;
      if (d > hw * 1.01f && c) ++extras;
    }
  EXPECT_EQ(misses, 0) << "points within the strip's half width left uncovered";
  EXPECT_EQ(extras, 0) << "triangles reach beyond the half width";
}

}  // namespace

TEST(PathGeometry, CatmullRomPassesThroughItsControlPoints) {
  Vec2 p0{0, 0}, p1{1, 1}, p2{3, 1}, p3{4, 0};
  Vec2 a = catmull_rom(p0, p1, p2, p3, 0), b = catmull_rom(p0, p1, p2, p3, 1);
  EXPECT_NEAR(a.x, 1, 1e-5);
  EXPECT_NEAR(a.y, 1, 1e-5);
  EXPECT_NEAR(b.x, 3, 1e-5);
  EXPECT_NEAR(b.y, 1, 1e-5);
  // Symmetric control points give a symmetric bulge above the chord.
  Vec2 mid = catmull_rom(p0, p1, p2, p3, 0.5f);
  EXPECT_NEAR(mid.x, 2, 1e-5);
  EXPECT_GT(mid.y, 1);
}

TEST(PathGeometry, SmoothingKeepsEveryVertexAndSplitsEachSegment) {
  std::vector<Vec2> pts{{0, 0}, {1, 0.5f}, {2, 0}, {3, 0.5f}, {4, 0}};
  std::vector<Vec2> out;
  smooth_path(pts, false, 4, out);
  ASSERT_EQ(out.size(), 4 * 4 + 1u);
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_NEAR(out[i * 4].x, pts[i].x, 1e-5);
    EXPECT_NEAR(out[i * 4].y, pts[i].y, 1e-5);
  }
  // Closed: one more segment and no repeated first point.
  smooth_path(pts, true, 3, out);
  EXPECT_EQ(out.size(), 5 * 3u);
  EXPECT_GT((out.back() - out.front()).length(), 1e-3);

  for (int sub : {0, 1}) {
    smooth_path(pts, false, sub, out);
    EXPECT_EQ(out, pts) << "subdivision " << sub << " must not smooth";
  }
}

TEST(PathGeometry, SmoothingDropsRepeatedPointsAndFollowsCurves) {
  std::vector<Vec2> pts{{0, 0}, {0, 0}, {1, 0}, {1, 0}, {2, 0}};
  std::vector<Vec2> out;
  smooth_path(pts, false, 1, out);
  EXPECT_EQ(out, (std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}}));
  // A closed path whose last point repeats the first.
  smooth_path(std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, true, 1, out);
  EXPECT_EQ(out.size(), 3u);

  // Eight points on a circle: the smoothed loop stays close to the circle between them.
  std::vector<Vec2> ring;
  for (int i = 0; i < 8; ++i) ring.push_back({std::cos(i * kPi / 4) * 2, std::sin(i * kPi / 4) * 2});
  smooth_path(ring, true, 8, out);
  for (Vec2 p : out) EXPECT_NEAR(p.length(), 2.0f, 0.03f);

  // A doubled corner (very short segment between long ones) must not loop or overshoot.
  std::vector<Vec2> corner{{0, 0}, {2, 0}, {2.05f, 0.05f}, {0, 2}};
  smooth_path(corner, false, 8, out);
  for (Vec2 p : out) {
    EXPECT_GT(p.x, -0.1f);
    EXPECT_LT(p.x, 2.2f);
    EXPECT_GT(p.y, -0.2f);
  }
}

TEST(PathGeometry, StripCoversExactlyTheRoundSweepOfThePath) {
  struct Case {
    const char* name;
    std::vector<Vec2> path;
    bool closed;
  };
  std::vector<Case> cases{
      {"straight", {{0, 0}, {3, 0}}, false},
      {"gentle", {{0, 0}, {1, 0.1f}, {2, 0.15f}, {3, 0.1f}}, false},
      {"zigzag", {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, false},
      {"right angles", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, false},
      {"closed square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true},
      {"dot", {{1, 1}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_strip_is_round_sweep(c.path, c.closed, 0.4f);
  }
}

TEST(PathGeometry, StripHasCapsOnlyWhenOpenAndGrowsLinearly) {
  StripStyle style;
  style.width = 0.5f;
  style.color = {0.2f, 0.4f, 0.6f, 0.7f};
  StripMesh m;
  std::vector<Vec2> line{{0, 0}, {1, 0}, {2, 0}};
  build_strip(line, false, style, m);
  auto reaches = [&](Vec2 p) {
    return std::any_of(m.positions.begin(), m.positions.end(), [&](Vec2 q) { return (q - p).length() < 1e-4f; });
  };
  EXPECT_TRUE(reaches({-0.25f, 0})) << "start cap";
  EXPECT_TRUE(reaches({2.25f, 0})) << "end cap";
  EXPECT_NEAR(m.length, 2.0f, 1e-5);
  for (Color c : m.colors) EXPECT_EQ(c, style.color);
  for (Vec2 uv : m.uvs) {
    EXPECT_GE(uv.x, 0);
    EXPECT_LE(uv.x, 1);
    EXPECT_GE(uv.y, -1e-5);
    EXPECT_LE(uv.y, 1 + 1e-5);
  }
  // u runs along the path: the vertex at the far end has u = 1, the start 0.
  float u_far = 0, u_near = 1;
  for (size_t i = 0; i < m.positions.size(); ++i) {
    if (m.positions[i].x > 1.99f) u_far = std::max(u_far, m.uvs[i].x);
    if (m.positions[i].x < 0.01f) u_near = std::min(u_near, m.uvs[i].x);
  }
  EXPECT_FLOAT_EQ(u_far, 1);
  EXPECT_FLOAT_EQ(u_near, 0);

  // A loop has no cap centres (vertices at a path point with v = 0.5), an open path two.
  auto cap_centres = [&](const std::vector<Vec2>& pts) {
    int k = 0;
    for (size_t i = 0; i < m.positions.size(); ++i)
      for (Vec2 p : pts)
        if ((m.positions[i] - p).length() < 1e-5f && std::fabs(m.uvs[i].y - 0.5f) < 1e-5f) ++k;
    return k;
  };
  std::vector<Vec2> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  build_strip(square, true, style, m);
  EXPECT_EQ(cap_centres(square), 0);
  EXPECT_TRUE(covered(m, {0, 1})) << "closing segment";
  build_strip(square, false, style, m);
  EXPECT_EQ(cap_centres(square), 2);
  EXPECT_FALSE(covered(m, {0, 1}));

  // Wavy lines of 50, 100 and 200 points: equal steps in size.
  auto count = [&](int n) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) pts.push_back({i * 0.5f, std::sin(i * 0.7f)});
    build_strip(pts, false, style, m);
    return std::pair<size_t, size_t>(m.vertex_count(), m.triangle_count());
  };
  auto [v50, t50] = count(50);
  auto [v100, t100] = count(100);
  auto [v200, t200] = count(200);
  EXPECT_NEAR(static_cast<double>(v200 - v100), 2.0 * static_cast<double>(v100 - v50), 0.15 * (v200 - v100));
  EXPECT_NEAR(static_cast<double>(t200 - t100), 2.0 * static_cast<double>(t100 - t50), 0.15 * (t200 - t100));
  EXPECT_LT(v200, 200u * 12);
}

TEST(PathGeometry, HairpinDoesNotThrowSpikes) {
  // The line doubles back on itself over a short segment, as a sharp drawn corner does.
  std::vector<Vec2> hairpin{{0, 0}, {3, 0}, {3.05f, 0.02f}, {0, 0.1f}};
  StripStyle style;
  style.width = 0.4f;
  StripMesh m;
  build_strip(hairpin, false, style, m);
  for (Vec2 p : m.positions) EXPECT_LT(distance_to_path(p, hairpin, false), style.width * 0.75f);

  build_strip(std::vector<Vec2>{}, false, style, m);
  EXPECT_TRUE(m.positions.empty());
  EXPECT_TRUE(m.indices.empty());
}

TEST(PathGeometry, PointsBeyondAFloatGiveABoundedStrip) {
  // Content refuses such points; the geometry still must not turn a NaN angle into a
  // count of arc pieces (an undefined cast).
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  for (Vec2 bad : {Vec2{inf, 0}, Vec2{nan, 1}, Vec2{-inf, inf}}) {
    std::vector<Vec2> path{{0, 0}, bad, {1, 1}, {2, 0}};
    StripMesh m;
    build_strip(path, false, StripStyle{}, m);
    EXPECT_LT(m.positions.size(), 200u);
  }
}
