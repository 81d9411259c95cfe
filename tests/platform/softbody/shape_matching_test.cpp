/*
 * Checks the fit that finds how far a set of weighted points has turned and moved from its rest
 * shape, and the signed area of an outline. rest_offsets() first places the rest points relative
 * to their weighted centroid; fit_shape() needs those offsets with the same masses and point
 * order, and goal() turns an offset back into a position.
 */
#include "platform/softbody/shape_matching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace mnau::platform;

namespace {

// Turns the points counter-clockwise about the origin, then moves them; the angle is in radians.
std::vector<Vec2> transformed(const std::vector<Vec2>& pts, float angle, Vec2 move) {
  std::vector<Vec2> out;
  float c = std::cos(angle), s = std::sin(angle);
  for (Vec2 p : pts) out.push_back(Vec2{p.x * c - p.y * s, p.x * s + p.y * c} + move);
  return out;
}

TEST(ShapeMatching, FitRecoversTurnAndMoveOfAnUnevenShape) {
  // An L-like outline with uneven masses: the weighted centroid is not the plain one.
  std::vector<Vec2> rest{{0, 0}, {2, 0}, {2, 0.5f}, {0.5f, 0.5f}, {0.5f, 2}, {0, 2}};
  std::vector<float> mass{1, 3, 1, 1, 2, 1};
  auto offsets = rest_offsets(rest, mass);
  Vec2 c_rest = weighted_centroid(rest, mass);
  for (float deg : {0.0f, 30.0f, -100.0f, 179.0f}) {
    SCOPED_TRACE(deg);
    float a = deg * kDeg2Rad;
    auto now = transformed(rest, a, {5, -2});
    ShapeFit fit = fit_shape(now, mass, offsets, a);
    EXPECT_NEAR(fit.angle, a, 1e-4);
    Vec2 expect_c = transformed({c_rest}, a, {5, -2})[0];
    EXPECT_NEAR(fit.centroid.x, expect_c.x, 1e-4);
    EXPECT_NEAR(fit.centroid.y, expect_c.y, 1e-4);
    for (size_t i = 0; i < rest.size(); ++i) {
      EXPECT_NEAR(fit.goal(offsets[i]).x, now[i].x, 1e-4);
      EXPECT_NEAR(fit.goal(offsets[i]).y, now[i].y, 1e-4);
    }
  }
}

TEST(ShapeMatching, DeformedShapeFitsBetweenAndAngleKeepsCounting) {
  std::vector<Vec2> rest{{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  std::vector<float> mass(4, 1.0f);
  auto offsets = rest_offsets(rest, mass);
  // Squashed flat, not turned: the fit stays at zero turn, centred.
  std::vector<Vec2> squashed{{1.3f, 0}, {0, 0.4f}, {-1.3f, 0}, {0, -0.4f}};
  ShapeFit fit = fit_shape(squashed, mass, offsets);
  EXPECT_NEAR(fit.angle, 0, 1e-5);
  // Turned by 350 degrees with a reference of 340: reads 350, not -10.
  auto turned = transformed(rest, 350 * kDeg2Rad, {});
  // A turn is known only up to whole circles, so the fit picks the reading nearest the reference:
  // 350 for 340, and -10 for 0.
  fit = fit_shape(turned, mass, offsets, 340 * kDeg2Rad);
  EXPECT_NEAR(fit.angle * kRad2Deg, 350, 1e-3);
  fit = fit_shape(turned, mass, offsets, 0);
  EXPECT_NEAR(fit.angle * kRad2Deg, -10, 1e-3);
}

TEST(ShapeMatching, SignedAreaByWindingAndFarFromTheOrigin) {
  std::vector<Vec2> ccw{{0, 0}, {2, 0}, {2, 1}, {0, 1}};
  EXPECT_FLOAT_EQ(signed_area(ccw), 2);
  std::vector<Vec2> cw(ccw.rbegin(), ccw.rend());
  EXPECT_FLOAT_EQ(signed_area(cw), -2);
  std::vector<Vec2> far;
  // Products of these coordinates are near 1e8, where neighbouring floats lie 8 apart, so an area
  // of 2 survives only if the sum works with differences between points.
  for (Vec2 p : ccw) far.push_back(p + Vec2{10000, 10000});
  EXPECT_NEAR(signed_area(far), 2, 1e-3);
  EXPECT_EQ(signed_area(std::vector<Vec2>{{0, 0}, {1, 1}}), 0);
}

}  // namespace
