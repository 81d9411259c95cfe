#pragma once
// Conversions between the engine's types and Box2D's, for the physics sources only.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include "platform/engine/math.h"
#include "platform/physics/collider.h"

namespace mnau::platform::detail {

inline b2Vec2 to_b2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 from_b2(const b2Vec2& v) { return {v.x, v.y}; }

inline FixtureTag* tag_of(const b2Fixture* f) {
  return reinterpret_cast<FixtureTag*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
inline Collider2D* collider_of(const b2Fixture* f) {
  FixtureTag* t = tag_of(f);
  return t ? t->collider : nullptr;
}

// Creation numbers for colliders and bodies: they order everything whose order matters.
uint64_t next_serial();

// Pose of a node's origin without scale, as a matrix.
inline Affine2 pose_matrix(Vec2 p, float deg) { return Affine2::trs(p, deg, {1, 1}); }

}  // namespace mnau::platform::detail
