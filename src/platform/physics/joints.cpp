/*
 * Builds a Box2D prismatic joint from the component's public fields and holds it while the
 * component is enabled. Enabling registers the slider with the PhysicsWorld before the first
 * attempt, because fixed_step calls create_joint again for sliders that still have no joint. The
 * fields are read in create_joint, so later edits have no effect until refresh() rebuilds the
 * joint. If Box2D destroys the joint along with a body, PhysicsWorld::joint_destroyed clears
 * joint_.
 */
#include "platform/physics/joints.h"

#include <cmath>

#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/physics/box2d_bridge.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace mnau::platform {

using detail::from_b2;
using detail::to_b2;

SliderJoint2D::~SliderJoint2D() = default;

void SliderJoint2D::describe(FieldTable<SliderJoint2D>& t) {
  t.field("connected_body", &SliderJoint2D::connected_body);
  t.field("anchor", &SliderJoint2D::anchor);
  t.field("connected_anchor", &SliderJoint2D::connected_anchor);
  t.field("auto_configure_connected_anchor", &SliderJoint2D::auto_configure_connected_anchor);
  t.field("angle", &SliderJoint2D::angle);
  t.field("use_limits", &SliderJoint2D::use_limits);
  t.field("lower_translation", &SliderJoint2D::lower_translation);
  t.field("upper_translation", &SliderJoint2D::upper_translation);
  t.field("use_motor", &SliderJoint2D::use_motor);
  t.field("motor_speed", &SliderJoint2D::motor_speed);
  t.field("max_motor_force", &SliderJoint2D::max_motor_force);
  t.field("enable_collision", &SliderJoint2D::enable_collision);
}

void SliderJoint2D::on_enable() {
  world_ = &scene()->system<PhysicsWorld>();
  world_->add_slider(*this);
  create_joint();  // if the bodies are not there yet, the world retries before each step
}

// The joint goes first, since destroy_joint reaches Box2D through world_. A second call, as from
// on_destroy after a disable, finds both pointers null and does nothing.
void SliderJoint2D::on_disable() {
  destroy_joint();
  if (world_) world_->remove_slider(*this);
  world_ = nullptr;
}

void SliderJoint2D::on_destroy() { on_disable(); }

void SliderJoint2D::refresh() {
  if (!world_) return;
  destroy_joint();
  create_joint();
}

void SliderJoint2D::create_joint() {
  if (joint_ || !world_) return;
  RigidBody2D* self = node().get_component<RigidBody2D>();
  if (!self || !self->b2body() || self->world() != world_) return;
  RigidBody2D* other = connected_body.get();
  if (other == self) return;
  // A connected body without a Box2D body yet must not be replaced by the world; returning leaves
  // joint_ null, so the next step tries again.
  if (other && (!other->b2body() || other->world() != world_)) return;
  b2Body* a = other ? other->b2body() : world_->anchor_;
  b2Body* b = self->b2body();

  Vec2 world_anchor = node().transform_point(anchor);
  // With auto-configuration both anchors are the same point, so the translation starts at 0.
  Vec2 world_connected = auto_configure_connected_anchor ? world_anchor
                         : other                         ? other->node().transform_point(connected_anchor)
                                                         : connected_anchor;
  b2PrismaticJointDef d;
  d.bodyA = a;
  d.bodyB = b;
  d.localAnchorA = a->GetLocalPoint(to_b2(world_connected));
  d.localAnchorB = b->GetLocalPoint(to_b2(world_anchor));
  // The world direction is converted to a's frame and so turns with a: angle 90 with a turned by
  // 90 gives the local axis (1, 0).
  float r = angle * kDeg2Rad;
  b2Vec2 axis = a->GetLocalVector(b2Vec2(std::cos(r), std::sin(r)));
  axis.Normalize();
  d.localAxisA = axis;
  d.referenceAngle = b->GetAngle() - a->GetAngle();
  d.enableLimit = use_limits;
  // Box2D needs lower <= upper; 2 and -1 become -1..2.
  d.lowerTranslation = std::min(lower_translation, upper_translation);
  d.upperTranslation = std::max(lower_translation, upper_translation);
  d.enableMotor = use_motor;
  d.motorSpeed = motor_speed;
  d.maxMotorForce = max_motor_force;
  d.collideConnected = enable_collision;
  d.userData.pointer = reinterpret_cast<uintptr_t>(this);
  joint_ = world_->world_->CreateJoint(&d);
  // Creating a joint does not wake sleeping bodies, and a motor would not move them.
  a->SetAwake(true);
  b->SetAwake(true);
}

void SliderJoint2D::destroy_joint() {
  if (!joint_) return;
  world_->world_->DestroyJoint(joint_);
  joint_ = nullptr;
}

float SliderJoint2D::joint_translation() const {
  return joint_ ? static_cast<b2PrismaticJoint*>(joint_)->GetJointTranslation() : 0.0f;
}

float SliderJoint2D::joint_speed() const {
  return joint_ ? static_cast<b2PrismaticJoint*>(joint_)->GetJointSpeed() : 0.0f;
}

}  // namespace mnau::platform
