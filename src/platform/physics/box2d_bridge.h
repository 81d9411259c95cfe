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

// Rounded polygons (capsules) carry a radius beyond Box2D's skin. Box2D's own ray cast,
// point test and mass ignore that radius; these take it into account.
inline bool is_rounded(const b2Shape* s) {
  return s->GetType() == b2Shape::e_polygon && s->m_radius > 1.5f * b2_polygonRadius;
}
// The radius that belongs to the shape's outline (0 for plain polygons and edges, whose
// Box2D radius is only a collision skin).
inline float outline_radius(const b2Shape* s) {
  return s->GetType() == b2Shape::e_circle || is_rounded(s) ? s->m_radius : 0.0f;
}
bool fixture_contains(const b2Fixture* f, const b2Vec2& p);
bool fixture_ray_cast(const b2Fixture* f, int child, const b2RayCastInput& in, b2RayCastOutput* out);
void shape_mass(const b2Shape* s, float density, b2MassData* md);

// Pose of a node's origin without scale, as a matrix.
inline Affine2 pose_matrix(Vec2 p, float deg) { return Affine2::trs(p, deg, {1, 1}); }

}  // namespace mnau::platform::detail
