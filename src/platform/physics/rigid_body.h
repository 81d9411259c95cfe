#pragma once
// RigidBody2D: a Box2D body for its node. The node follows the body after every physics
// step (world position and rotation; children ride along). A node moved by game code
// (itself or an ancestor) teleports its body to the new pose at the next step; use
// move_position / move_rotation to move a kinematic body smoothly (it gets the velocity
// that reaches the target in one step, so it carries what rests on it).
//
// Units: 1 unit = 1 m, angles in degrees, angular velocity in degrees per second.
#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/engine/math.h"

class b2Body;
class b2Joint;

namespace mnau::platform {

class Collider2D;
class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic, Static };
enum class ForceMode { Force, Impulse };

// Constraint bits. Frozen axes are exact: the body does not drift along them at all.
// Position freezes hold the body's origin (its node's position).
enum Constraints2D : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1,
  kFreezePositionY = 2,
  kFreezeRotation = 4,
  kFreezePosition = kFreezePositionX | kFreezePositionY,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

class RigidBody2D final : public Component {
  MNAU_COMPONENT(RigidBody2D)
 public:
  RigidBody2D();
  ~RigidBody2D() override;
  // Fields: "body_type" ("dynamic" | "kinematic" | "static"), "simulated", "mass",
  // "use_auto_mass", "linear_drag", "angular_drag", "gravity_scale", "freeze_x",
  // "freeze_y", "freeze_rotation", "is_bullet", "sleeping_allowed".
  static void describe(FieldTable<RigidBody2D>& t);

  BodyType body_type() const { return body_type_; }
  void set_body_type(BodyType type);
  bool is_kinematic() const { return body_type_ == BodyType::Kinematic; }
  // true: kinematic; false: dynamic.
  void set_kinematic(bool kinematic) { set_body_type(kinematic ? BodyType::Kinematic : BodyType::Dynamic); }

  // Off: the body and its colliders leave the simulation (no contacts, no triggers, not
  // seen by queries); overlapping triggers get their leave callbacks.
  bool simulated() const { return simulated_; }
  void set_simulated(bool simulated);

  // With use_auto_mass off (the default) the body has exactly this mass, spread as its
  // colliders' shapes are; with it on, the mass comes from the colliders' densities.
  float mass() const;
  void set_mass(float mass);
  bool use_auto_mass() const { return use_auto_mass_; }
  void set_use_auto_mass(bool on);
  float inertia() const;  // rotational inertia about the centre of mass, kg m^2

  float linear_drag() const { return linear_drag_; }
  void set_linear_drag(float drag);
  float angular_drag() const { return angular_drag_; }
  void set_angular_drag(float drag);
  float gravity_scale() const { return gravity_scale_; }
  void set_gravity_scale(float scale);

  uint32_t constraints() const { return constraints_; }
  void set_constraints(uint32_t constraints);
  bool freeze_x() const { return constraints_ & kFreezePositionX; }
  bool freeze_y() const { return constraints_ & kFreezePositionY; }
  bool freeze_rotation() const { return constraints_ & kFreezeRotation; }

  Vec2 velocity() const;
  void set_velocity(Vec2 v);
  float angular_velocity() const;  // degrees per second
  void set_angular_velocity(float deg_per_s);
  // Velocity of a world point fixed to the body.
  Vec2 point_velocity(Vec2 world_point) const;

  // Force: applied through this step (N). Impulse: an instant change of momentum (N s).
  // Both act at the centre of mass; dynamic bodies only. They wake the body.
  void add_force(Vec2 force, ForceMode mode = ForceMode::Force);
  void add_force_at_position(Vec2 force, Vec2 world_point, ForceMode mode = ForceMode::Force);
  // N m (Force) or N m s (Impulse), counter-clockwise positive.
  void add_torque(float torque, ForceMode mode = ForceMode::Force);

  bool is_bullet() const { return is_bullet_; }
  void set_bullet(bool bullet);
  bool sleeping_allowed() const { return sleeping_allowed_; }
  void set_sleeping_allowed(bool allowed);
  bool is_sleeping() const;
  bool is_awake() const { return !is_sleeping(); }
  void wake_up();
  void sleep();

  // Pose of the body (world position of its node's origin, rotation in degrees).
  Vec2 position() const;
  float rotation() const;
  Vec2 world_center_of_mass() const;
  // Teleport now (also moves the node).
  void set_position(Vec2 p);
  void set_rotation(float deg);
  // Kinematic bodies reach the target at the end of the next step, moving through it;
  // other bodies are teleported at the next step.
  void move_position(Vec2 p);
  void move_rotation(float deg);

  // Colliders whose shapes are on this body, in attach order.
  const std::vector<Collider2D*>& attached_colliders() const { return colliders_; }
  PhysicsWorld* world() const { return world_; }
  // The Box2D body, nullptr while not in a world. Kits may read it and add joints to it;
  // change its state through this component so the two stay in step.
  b2Body* b2body() const { return body_; }
  uint64_t serial() const { return serial_; }

 protected:
  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend class PhysicsWorld;
  friend class Collider2D;

  BodyType body_type_ = BodyType::Dynamic;
  bool simulated_ = true;
  float mass_ = 1.0f;
  bool use_auto_mass_ = false;
  float linear_drag_ = 0.0f;
  float angular_drag_ = 0.05f;
  float gravity_scale_ = 1.0f;
  uint32_t constraints_ = kFreezeNone;
  bool is_bullet_ = false;
  bool sleeping_allowed_ = true;

  void enter_world();  // makes the Box2D body (also on demand for a collider)
  void leave_world();
  void adopt_colliders();
  void apply_mass();
  void apply_constraints();
  void hold_frozen();
  void teleport(Vec2 p, float deg);
  void write_back();
  void pre_step(float dt);
  void post_step();
  uint64_t compute_node_key() const;
  void after_type_change();

  PhysicsWorld* world_ = nullptr;
  b2Body* body_ = nullptr;
  bool removing_ = false;
  int depth_ = 0;
  float min_extent_ = 0;
  Vec2 written_scale_{1, 1};
  Vec2 pending_velocity_{};
  float pending_angular_velocity_ = 0;
  std::vector<Collider2D*> colliders_;
  uint64_t serial_ = 0;
  bool mass_dirty_ = true;
  // Exact freezing: the values held and the joint that holds them inside the solver.
  Vec2 frozen_center_{};
  float frozen_angle_ = 0;
  b2Joint* freeze_joint_ = nullptr;
  // Pose last written to (or read from) the node, to notice moves by game code.
  uint64_t node_key_ = 0;
  Vec2 written_position_{};
  float written_rotation_ = 0;
  float written_angle_ = 0;  // the body's angle (radians) that written_rotation_ stands for
  // Pending kinematic move for the next step.
  bool move_pending_ = false, rotate_pending_ = false;
  Vec2 move_target_{};
  float rotate_target_ = 0;
  bool kinematic_moved_ = false;
};

}  // namespace mnau::platform
