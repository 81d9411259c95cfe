#pragma once
// Shape matching for a ring of point masses: the rest shape turned and moved to fit the
// current points best (least squares, mass weighted), plus the ring's area. Pure math,
// shared by the soft-body step and its tests.
#include <span>
#include <vector>

#include "platform/engine/math.h"

namespace mnau::platform {

struct ShapeFit {
  Vec2 centroid{};   // mass-weighted centre of the current points
  float angle = 0;   // radians: rest shape -> current points
  float cos_a = 1, sin_a = 0;
  // Goal of point i: centroid + R(angle) * rest[i] (rest relative to its own centroid).
  Vec2 goal(Vec2 rest_offset) const {
    return centroid + Vec2{rest_offset.x * cos_a - rest_offset.y * sin_a, rest_offset.x * sin_a + rest_offset.y * cos_a};
  }
};

// rest_offsets are the rest points relative to their mass-weighted centroid. With all
// masses zero the points count equally. reference_angle picks the turn of the rest
// shape that is nearest to it (the fit alone cannot tell full turns apart), so the
// angle of a spinning body keeps counting past +-pi.
ShapeFit fit_shape(std::span<const Vec2> points, std::span<const float> masses, std::span<const Vec2> rest_offsets,
                   float reference_angle = 0);

// Mass-weighted centroid (plain average when all masses are zero).
Vec2 weighted_centroid(std::span<const Vec2> points, std::span<const float> masses);

// Signed area of the closed polygon (positive counter-clockwise).
float signed_area(std::span<const Vec2> ring);

// Rest points relative to their weighted centroid.
std::vector<Vec2> rest_offsets(std::span<const Vec2> rest, std::span<const float> masses);

}  // namespace mnau::platform
