#pragma once
// SliderJoint2D: keeps its body on a line (and at a fixed angle) relative to the
// connected body, or to the world when there is none. The joint exists while the
// component is enabled and active, so a disabled slider can be switched on later.
#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

class b2Joint;

namespace mnau::platform {

class RigidBody2D;
class PhysicsWorld;

class SliderJoint2D final : public Component {
  MNAU_COMPONENT(SliderJoint2D)
 public:
  ~SliderJoint2D() override;
  // Fields: "connected_body" (path of an object with a RigidBody2D, or null for the
  // world), "anchor", "connected_anchor", "auto_configure_connected_anchor", "angle",
  // "use_limits", "lower_translation", "upper_translation", "use_motor", "motor_speed",
  // "max_motor_force", "enable_collision".
  static void describe(FieldTable<SliderJoint2D>& t);

  Ref<RigidBody2D> connected_body;
  Vec2 anchor{};            // in this body's node space
  Vec2 connected_anchor{};  // in the connected body's space (world space without one)
  // Place connected_anchor on this body's anchor when the joint is created.
  bool auto_configure_connected_anchor = true;
  // Direction of travel in world degrees at creation (0 = along +x); it then turns with
  // the connected body.
  float angle = 0;
  bool use_limits = false;
  float lower_translation = 0, upper_translation = 0;  // along the direction, from the anchor
  bool use_motor = false;
  float motor_speed = 0;        // units per second along the direction
  float max_motor_force = 10000;
  bool enable_collision = false;  // whether the two bodies still collide

  // Applies changed settings: recreates the joint if it exists.
  void refresh();
  bool has_joint() const { return joint_ != nullptr; }
  // Distance along the direction from the connected anchor, and the speed along it.
  float joint_translation() const;
  float joint_speed() const;
  b2Joint* b2joint() const { return joint_; }

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend class PhysicsWorld;
  friend class RigidBody2D;
  void create_joint();
  void destroy_joint();

  b2Joint* joint_ = nullptr;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace mnau::platform
