/*
 * Checks a Catmull-Rom curve whose progress from 0 to 1 is measured by length along it, for lines,
 * bends and very short point lists.
 */
#include "platform/tween/path.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace mnau::platform {
namespace {

float dist(Vec3 a, Vec3 b) { return (a - b).length(); }

TEST(CatmullRomPath, EvenPointsOnALineWalkByLength) {
  // The doubled outer points only shape the ends. In a plain uniform spline the first segment's
  // middle parameter gives x = 0.4375, so hitting 0.5 at a quarter of the way needs the conversion
  // by length.
  CatmullRomPath p({{0, 0}, {0, 0}, {1, 0}, {2, 0}, {2, 0}});
  EXPECT_EQ(p.point_at(0), Vec3(0, 0));
  EXPECT_EQ(p.point_at(1), Vec3(2, 0));
  EXPECT_NEAR(p.length(), 2.0f, 1e-3f);
  EXPECT_NEAR(p.point_at(0.5f).x, 1.0f, 1e-3f);
  EXPECT_NEAR(p.point_at(0.25f).x, 0.5f, 2e-3f);
  EXPECT_NEAR(p.point_at(0.8f).x, 1.6f, 2e-3f);
}

TEST(CatmullRomPath, CurvePassesEveryInnerPointAtEvenSpeed) {
  std::vector<Vec3> pts = {{0, 0}, {0, 0}, {1, 1}, {3, 0}, {4, 2}, {4, 2}};
  CatmullRomPath p(pts);
  EXPECT_EQ(p.start(), Vec3(0, 0));
  EXPECT_EQ(p.end(), Vec3(4, 2));
  for (size_t k = 2; k + 2 < pts.size(); ++k) {
    float best = 1e9f;
    for (int i = 0; i <= 4000; ++i) best = std::min(best, dist(p.point_at(i / 4000.0f), pts[k]));
    EXPECT_LT(best, 5e-3f) << "misses point " << k;
  }
  // Equal steps of progress are equal distances along the curve.
  const int n = 40;
  float step = p.length() / n;
  for (int i = 0; i < n; ++i) {
    float d = dist(p.point_at(static_cast<float>(i) / n), p.point_at(static_cast<float>(i + 1) / n));
    // d is a chord, a little shorter than the arc on a bend, hence 3 % of slack.
    EXPECT_NEAR(d, step, step * 0.03f) << "step " << i;
  }
}

TEST(CatmullRomPath, ShortListsAndDegenerateCurves) {
  CatmullRomPath two({{1, 1}, {3, 1}});
  EXPECT_EQ(two.point_at(0), Vec3(1, 1));
  EXPECT_EQ(two.point_at(1), Vec3(3, 1));
  EXPECT_NEAR(two.point_at(0.5f).x, 2.0f, 2e-3f);

  CatmullRomPath one({{5, 5}});
  // A single point has no length to divide by, yet progress 0.3 still gives the point.
  EXPECT_EQ(one.point_at(0.3f), Vec3(5, 5));
  EXPECT_EQ(one.length(), 0.0f);

  EXPECT_THROW(CatmullRomPath({}), std::invalid_argument);
}

}  // namespace
}  // namespace mnau::platform
