#pragma once
// Scene queries: ray, circle and line casts and point/circle overlaps, filtered by a
// mask of layers. They see trigger colliders, and a cast that starts inside a collider
// hits it at distance 0 (point = the start, normal = against the cast direction).
// Only colliders in the simulation are seen (a non-simulated body is invisible).
//
// The free functions in physics2d act on the physics world of the engine's active
// scene; PhysicsWorld has the same queries as methods.
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/engine/layers.h"
#include "platform/engine/math.h"

namespace mnau::platform {

class Collider2D;
class RigidBody2D;
class PhysicsWorld;

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// What casts see when no mask is given: everything except "Ignore Raycast".
constexpr uint32_t kDefaultRaycastLayers = ~(1u << Layers::kIgnoreRaycast);
constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

struct RaycastHit2D {
  Collider2D* collider = nullptr;  // nullptr: nothing was hit
  Vec2 point{};                    // world point of the hit
  Vec2 normal{};                   // surface normal at the hit, pointing out of the collider
  Vec2 centroid{};                 // circle casts: centre of the circle at the hit; rays: the point
  float distance = 0;              // along the cast, from its start
  float fraction = 0;              // distance / cast length (0 for an infinite cast hit at once)

  explicit operator bool() const { return collider != nullptr; }
  RigidBody2D* rigidbody() const;  // body the collider is attached to (nullptr: static)
};

namespace physics2d {

// The world of the active scene (created on first use).
PhysicsWorld& world();

RaycastHit2D ray_cast(Vec2 origin, Vec2 direction, float distance = kInfiniteDistance,
                      uint32_t layer_mask = kDefaultRaycastLayers);
// Every hit along the ray, nearest first (colliders containing the origin first, at 0).
std::vector<RaycastHit2D> ray_cast_all(Vec2 origin, Vec2 direction, float distance = kInfiniteDistance,
                                       uint32_t layer_mask = kDefaultRaycastLayers);
// Sweeps a circle; distance 0 tests the circle where it stands.
RaycastHit2D circle_cast(Vec2 origin, float radius, Vec2 direction, float distance = kInfiniteDistance,
                         uint32_t layer_mask = kDefaultRaycastLayers);
// First hit on the segment from start to end.
RaycastHit2D line_cast(Vec2 start, Vec2 end, uint32_t layer_mask = kDefaultRaycastLayers);
Collider2D* overlap_point(Vec2 point, uint32_t layer_mask = kAllLayers);
Collider2D* overlap_circle(Vec2 center, float radius, uint32_t layer_mask = kAllLayers);
std::vector<Collider2D*> overlap_circle_all(Vec2 center, float radius, uint32_t layer_mask = kAllLayers);

// Contacts between these two colliders are ignored (or allowed again).
void ignore_collision(Collider2D& a, Collider2D& b, bool ignore = true);
bool is_collision_ignored(const Collider2D& a, const Collider2D& b);

}  // namespace physics2d
}  // namespace mnau::platform
