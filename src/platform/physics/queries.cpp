/*
 * Gives game code scene queries and collision-ignore switches as free functions that each hand the
 * work to a PhysicsWorld. The queries go to the active scene's world, looked up again on every
 * call, so their answers follow a change of scene. The ignore pair prefers the world its colliders
 * already belong to. The body, collider and joint types are added to the global TypeRegistry by a
 * separate function.
 */
#include "platform/physics/queries.h"

#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace mnau::platform {

RigidBody2D* RaycastHit2D::rigidbody() const { return collider ? collider->attached_rigidbody() : nullptr; }

namespace physics2d {

PhysicsWorld& world() { return Engine::current().scenes().active().system<PhysicsWorld>(); }

RaycastHit2D ray_cast(Vec2 origin, Vec2 direction, float distance, uint32_t layer_mask) {
  return world().ray_cast(origin, direction, distance, layer_mask);
}
std::vector<RaycastHit2D> ray_cast_all(Vec2 origin, Vec2 direction, float distance, uint32_t layer_mask) {
  return world().ray_cast_all(origin, direction, distance, layer_mask);
}
RaycastHit2D circle_cast(Vec2 origin, float radius, Vec2 direction, float distance, uint32_t layer_mask) {
  return world().circle_cast(origin, radius, direction, distance, layer_mask);
}
RaycastHit2D line_cast(Vec2 start, Vec2 end, uint32_t layer_mask) { return world().line_cast(start, end, layer_mask); }
Collider2D* overlap_point(Vec2 point, uint32_t layer_mask) { return world().overlap_point(point, layer_mask); }
Collider2D* overlap_circle(Vec2 center, float radius, uint32_t layer_mask) {
  return world().overlap_circle(center, radius, layer_mask);
}
std::vector<Collider2D*> overlap_circle_all(Vec2 center, float radius, uint32_t layer_mask) {
  return world().overlap_circle_all(center, radius, layer_mask);
}

void ignore_collision(Collider2D& a, Collider2D& b, bool ignore) {
  // The colliders' own world is asked first, a's and then b's, so the setting lands where they
  // live even while another scene is active. Only when neither is in a world does the active
  // scene's world take it.
  PhysicsWorld* w = a.world() ? a.world() : b.world();
  if (!w) w = &world();
  w->ignore_collision(a, b, ignore);
}

bool is_collision_ignored(const Collider2D& a, const Collider2D& b) {
  PhysicsWorld* w = a.world() ? a.world() : b.world();
  if (!w) w = &world();
  return w->is_collision_ignored(a, b);
}

}  // namespace physics2d

void register_physics_components() {
  auto& r = TypeRegistry::global();
  r.add<RigidBody2D>();
  r.add<CircleCollider2D>();
  r.add<BoxCollider2D>();
  r.add<CapsuleCollider2D>();
  r.add<PolygonCollider2D>();
  r.add<EdgeCollider2D>();
  r.add<SliderJoint2D>();
}

}  // namespace mnau::platform
