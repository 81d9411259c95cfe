/*
 * Keeps a Box2D body and its scene node in step. Enabling builds the body from the stored settings
 * and gathers the colliders that belong to it; disabling or destroying removes it and lets them
 * attach elsewhere. In a step, pre_step() carries node moves and requested targets into the body,
 * post_step() settles kinematic moves and frozen axes, and write_back() copies the pose to the
 * node. These share the written_ values, which hold the last pose both sides agreed on. Changes
 * that affect mass set mass_dirty_, and apply_mass() does the work when a result is needed or at
 * the next step.
 */
#include "platform/physics/rigid_body.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/physics/box2d_bridge.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace mnau::platform {

using detail::from_b2;
using detail::to_b2;

namespace {

b2BodyType to_b2_type(BodyType t) {
  switch (t) {
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
    default:
      return b2_dynamicBody;
  }
}

// Maps one boolean field to one bit of the constraints. Load and copy replace just that bit and go
// through set_constraints(), so other freezes survive and a live body is updated at once. With
// bits 5 (x and rotation), loading freeze_x as false leaves 4.
void freeze_field(FieldTable<RigidBody2D>& t, const char* name, uint32_t bit) {
  t.custom(
      name,
      [bit](RigidBody2D& rb, const Json& j, LoadContext& ctx) {
        bool on = false;
        FieldCodec<bool>::load(on, j, ctx);
        rb.set_constraints(on ? (rb.constraints() | bit) : (rb.constraints() & ~bit));
      },
      [bit](const RigidBody2D& src, RigidBody2D& dst, const CopyContext&) {
        dst.set_constraints((dst.constraints() & ~bit) | (src.constraints() & bit));
      });
}

}  // namespace

RigidBody2D::RigidBody2D() : serial_(detail::next_serial()) {}
RigidBody2D::~RigidBody2D() = default;

void RigidBody2D::describe(FieldTable<RigidBody2D>& t) {
  t.enumeration("body_type", &RigidBody2D::body_type_,
                {{"dynamic", BodyType::Dynamic}, {"kinematic", BodyType::Kinematic}, {"static", BodyType::Static}});
  t.field("simulated", &RigidBody2D::simulated_);
  t.field("mass", &RigidBody2D::mass_);
  t.field("use_auto_mass", &RigidBody2D::use_auto_mass_);
  t.field("linear_drag", &RigidBody2D::linear_drag_);
  t.field("angular_drag", &RigidBody2D::angular_drag_);
  t.field("gravity_scale", &RigidBody2D::gravity_scale_);
  freeze_field(t, "freeze_x", kFreezePositionX);
  freeze_field(t, "freeze_y", kFreezePositionY);
  freeze_field(t, "freeze_rotation", kFreezeRotation);
  t.field("is_bullet", &RigidBody2D::is_bullet_);
  t.field("sleeping_allowed", &RigidBody2D::sleeping_allowed_);
}

// --- lifecycle ---

void RigidBody2D::awake() {}

void RigidBody2D::on_enable() {
  removing_ = false;
  enter_world();
  adopt_colliders();
}

void RigidBody2D::on_disable() {
  removing_ = true;
  leave_world();
}

void RigidBody2D::on_destroy() {
  removing_ = true;
  leave_world();
}

// Folds the transform version and address of the node and each ancestor into one number. A new
// version anywhere up the chain, or a new parent, gives a different key (barring a hash
// collision), so pre_step() can skip reading the world pose while the key stays equal.
uint64_t RigidBody2D::compute_node_key() const {
  uint64_t h = 1469598103934665603ull;
  for (const Node* n = &node(); n; n = n->parent()) {
    h = (h ^ n->transform_version()) * 1099511628211ull;
    h = (h ^ reinterpret_cast<uintptr_t>(n)) * 1099511628211ull;
  }
  return h;
}

void RigidBody2D::enter_world() {
  // A collider may already have had the body made on demand, so a second call must do nothing.
  if (body_) return;
  world_ = &scene()->system<PhysicsWorld>();
  const Node& n = node();
  // The record starts at the pose the body is created with, so the first pre_step() sees no move
  // by game code unless the node changes after this.
  written_position_ = n.position().xy();
  written_rotation_ = n.rotation();
  written_scale_ = n.lossy_scale();
  node_key_ = compute_node_key();
  depth_ = 0;
  // Number of ancestors: 0 for a root node, 2 for a grandchild.
  for (const Node* p = n.parent(); p; p = p->parent()) ++depth_;

  b2BodyDef d;
  d.type = to_b2_type(body_type_);
  d.position = to_b2(written_position_);
  d.angle = written_rotation_ * kDeg2Rad;
  d.linearDamping = linear_drag_;
  d.angularDamping = angular_drag_;
  d.gravityScale = gravity_scale_;
  d.allowSleep = sleeping_allowed_;
  d.bullet = is_bullet_;
  d.enabled = simulated_;
  d.fixedRotation = (constraints_ & kFreezeRotation) != 0;
  body_ = world_->world_->CreateBody(&d);
  written_angle_ = body_->GetAngle();
  world_->add_body(*this);
  // Velocities set while there was no body are handed over once and then cleared, so they do not
  // return when the component is enabled again later.
  if (pending_velocity_ != Vec2{} || pending_angular_velocity_ != 0) {
    body_->SetLinearVelocity(to_b2(pending_velocity_));
    if (!(constraints_ & kFreezeRotation)) body_->SetAngularVelocity(pending_angular_velocity_ * kDeg2Rad);
    pending_velocity_ = {};
    pending_angular_velocity_ = 0;
  }
  // Comes after the velocities, because it also strips them on axes that were frozen after the
  // velocity was stored.
  apply_constraints();
  mass_dirty_ = true;
}

// Reattaches colliders that are in a world and resolve to this body but hang on another one or on
// none, as when they were enabled before it. One whose find_body() names a different body is left
// alone.
void RigidBody2D::adopt_colliders() {
  for (Collider2D* c : node().get_components_in_children<Collider2D>())
    if (c->world_ && c->body_ != this && c->find_body() == this) c->attach();
}

void RigidBody2D::leave_world() {
  if (!body_) return;
  // A copy, because colliders_ is cleared below while the last loop still needs the list.
  std::vector<Collider2D*> cols = colliders_;
  for (Collider2D* c : cols) {
    c->destroy_fixtures();
    c->body_ = nullptr;
  }
  colliders_.clear();
  // Box2D frees a body's joints along with the body, so the joint goes first and its pointer is
  // cleared while it is still valid.
  if (freeze_joint_) {
    world_->world_->DestroyJoint(freeze_joint_);
    freeze_joint_ = nullptr;
  }
  world_->remove_body(*this);
  body_ = nullptr;
  world_ = nullptr;
  // Targets requested for this body must not steer the one made at the next enable.
  move_pending_ = rotate_pending_ = kinematic_moved_ = false;
  // The colliders move on to the next body up, or to the ground.
  for (Collider2D* c : cols)
    if (c->world_) c->attach();
}

// --- settings ---

void RigidBody2D::set_body_type(BodyType type) {
  if (type == body_type_) return;
  body_type_ = type;
  if (!body_) return;
  body_->SetType(to_b2_type(type));
  after_type_change();
}

// SetType makes Box2D work out its own mass again, so ours has to be reapplied, and the freeze
// joint, used for dynamic bodies only, must be made or removed. A requested target stays pending,
// and the next pre_step() handles it by the rules of the new type.
void RigidBody2D::after_type_change() {
  mass_dirty_ = true;
  kinematic_moved_ = false;
  apply_constraints();
}

void RigidBody2D::set_simulated(bool simulated) {
  if (simulated == simulated_) return;
  simulated_ = simulated;
  if (!body_) return;
  body_->SetEnabled(simulated);
  if (simulated) {
    body_->SetAwake(true);
  } else {
    world_->drop_trigger_pairs_of(colliders_);
  }
}

// For a live dynamic body this is the mass Box2D works with, after any recompute still due. In
// other cases it is the stored setting.
float RigidBody2D::mass() const {
  if (body_ && body_type_ == BodyType::Dynamic) {
    if (mass_dirty_) const_cast<RigidBody2D*>(this)->apply_mass();
    return body_->GetMass();
  }
  return mass_;
}

void RigidBody2D::set_mass(float mass) {
  mass_ = mass;
  mass_dirty_ = true;
}

void RigidBody2D::set_use_auto_mass(bool on) {
  use_auto_mass_ = on;
  mass_dirty_ = true;
}

float RigidBody2D::inertia() const {
  if (!body_) return 0;
  if (mass_dirty_) const_cast<RigidBody2D*>(this)->apply_mass();
  // GetInertia is taken about the body's origin, so the parallel axis term is subtracted to move
  // it to the centre of mass. With 5 kg m^2, 2 kg and a centre 1 m away, the result is 5 - 2 * 1 =
  // 3.
  return body_->GetInertia() - body_->GetMass() * b2Dot(body_->GetLocalCenter(), body_->GetLocalCenter());
}

void RigidBody2D::set_linear_drag(float drag) {
  linear_drag_ = drag;
  if (body_) body_->SetLinearDamping(drag);
}
void RigidBody2D::set_angular_drag(float drag) {
  angular_drag_ = drag;
  if (body_) body_->SetAngularDamping(drag);
}
void RigidBody2D::set_gravity_scale(float scale) {
  gravity_scale_ = scale;
  if (body_) body_->SetGravityScale(scale);
}

void RigidBody2D::set_constraints(uint32_t constraints) {
  // Bits outside kFreezeAll are dropped before the comparison. Setting the same bits again returns
  // early and so keeps the held pose and the joint.
  constraints &= kFreezeAll;
  if (constraints == constraints_) return;
  constraints_ = constraints;
  if (body_) apply_constraints();
}

// Rebuilds the freeze from the body's present pose: the old joint goes, the held position is taken
// again and velocity on frozen axes is removed. Needs a body, which the callers make sure of.
void RigidBody2D::apply_constraints() {
  if (freeze_joint_) {
    world_->world_->DestroyJoint(freeze_joint_);
    freeze_joint_ = nullptr;
  }
  bool fixed = (constraints_ & kFreezeRotation) != 0;
  if (body_->IsFixedRotation() != fixed) {
    body_->SetFixedRotation(fixed);  // resets Box2D's mass data
    mass_dirty_ = true;
  }
  if (fixed) body_->SetAngularVelocity(0);
  frozen_center_ = from_b2(body_->GetPosition());
  frozen_angle_ = body_->GetAngle();
  bool fx = constraints_ & kFreezePositionX, fy = constraints_ & kFreezePositionY;
  if (!fx && !fy) return;
  b2Vec2 v = body_->GetLinearVelocity();
  if (fx) v.x = 0;
  if (fy) v.y = 0;
  body_->SetLinearVelocity(v);
  // The solver does not push kinematic or static bodies, so a joint would add nothing.
  // hold_frozen() still keeps a kinematic body's frozen axes.
  if (body_type_ != BodyType::Dynamic) return;
  // The joint makes the solver treat the frozen axis as immovable (so pushes go into the
  // other bodies); hold_frozen() then removes what drift the solver leaves.
  if (fx && fy) {
    // A revolute joint pins the origin to the anchor body but leaves rotation free, which has its
    // own constraint bit.
    b2RevoluteJointDef d;
    d.Initialize(world_->anchor_, body_, body_->GetPosition());
    freeze_joint_ = world_->world_->CreateJoint(&d);
  } else {
    // A wheel joint leaves sliding along its axis and rotation free, so the axis given is the one
    // that is not frozen: freezing x passes (0, 1). Zero stiffness and damping switch off its
    // spring along that axis.
    b2WheelJointDef d;
    d.Initialize(world_->anchor_, body_, body_->GetPosition(), fx ? b2Vec2(0, 1) : b2Vec2(1, 0));
    d.stiffness = 0;
    d.damping = 0;
    freeze_joint_ = world_->world_->CreateJoint(&d);
  }
}

void RigidBody2D::hold_frozen() {
  bool fx = constraints_ & kFreezePositionX, fy = constraints_ & kFreezePositionY;
  if (!fx && !fy) return;
  b2Vec2 p = body_->GetPosition(), target = p;
  b2Vec2 v = body_->GetLinearVelocity();
  if (fx) {
    target.x = frozen_center_.x;
    v.x = 0;
  }
  if (fy) {
    target.y = frozen_center_.y;
    v.y = 0;
  }
  // Skipped when nothing drifted, since SetTransform also updates the fixtures in the broad phase.
  // If x is held at 2 and the solver leaves 2.001, x returns to 2 while y and the angle keep their
  // solved values.
  if (target.x != p.x || target.y != p.y) body_->SetTransform(target, body_->GetAngle());
  body_->SetLinearVelocity(v);
}

void RigidBody2D::apply_mass() {
  mass_dirty_ = false;
  if (!body_) return;
  // Smallest positive extent among the colliders, where 0 means none found yet: extents 0, 0.5 and
  // 0.2 give 0.2. It is refreshed for every body type, before the early return below.
  float thinnest = 0;
  for (Collider2D* c : colliders_)
    if (c->min_extent_ > 0 && (thinnest == 0 || c->min_extent_ < thinnest)) thinnest = c->min_extent_;
  min_extent_ = thinnest;
  if (body_type_ != BodyType::Dynamic) return;

  float m = 0, inertia = 0;
  b2Vec2 center(0, 0);
  // Sums mass, mass-weighted centre and inertia about the body's origin. The centre is a true
  // average only after the division by m below. Shapes without positive density add nothing.
  auto add = [&](const b2Fixture* f, float density) {
    if (density <= 0) return;
    b2MassData md;
    detail::shape_mass(f->GetShape(), density, &md);
    m += md.mass;
    center += md.mass * md.center;
    inertia += md.I;
  };
  for (Collider2D* c : colliders_)
    for (size_t i = 0; i < c->fixtures_.size(); ++i) add(c->fixtures_[i], c->fixture_density_[i]);
  // Fixtures that kits made on this body themselves carry their own density.
  for (const b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
    // Fixtures of colliders on this body were counted in the loop above, so they are skipped here
    // to avoid adding them twice.
    FixtureTag* tag = detail::tag_of(f);
    if (!tag || !tag->collider || tag->collider->body_ != this) add(f, f->GetDensity());
  }
  b2MassData md;
  if (m > 0) {
    center *= 1.0f / m;
    if (!use_auto_mass_) {
      // Scaling the inertia by the same factor as the mass keeps the way the shapes spread it.
      // Shapes adding up to 4 kg with mass_ at 2 halve the inertia. The lower bound keeps zero or
      // negative settings away from Box2D, which would turn them into 1 kg.
      float target = std::max(mass_, 1e-4f);
      inertia *= target / m;
      m = target;
    }
    md.mass = m;
    md.center = center;
    md.I = inertia;
  } else {
    // With no mass from shapes the body acts as a point at its origin. Zero inertia means that
    // torques do not turn it.
    md.mass = use_auto_mass_ ? 1.0f : std::max(mass_, 1e-4f);
    md.center.SetZero();
    md.I = 0;
  }
  // SetMassData expects the inertia about the body's origin, which is how it was summed.
  body_->SetMassData(&md);
}

// --- motion ---

Vec2 RigidBody2D::velocity() const { return body_ ? from_b2(body_->GetLinearVelocity()) : pending_velocity_; }

void RigidBody2D::set_velocity(Vec2 v) {
  // Frozen axes are cleared before the value is stored or applied: with freeze_x on, (3, 4)
  // becomes (0, 4).
  if (constraints_ & kFreezePositionX) v.x = 0;
  if (constraints_ & kFreezePositionY) v.y = 0;
  if (!body_) {
    pending_velocity_ = v;
    return;
  }
  body_->SetLinearVelocity(to_b2(v));
  // Setting a zero velocity leaves a sleeping body asleep.
  if (v.x != 0 || v.y != 0) body_->SetAwake(true);
}

float RigidBody2D::angular_velocity() const {
  return body_ ? body_->GetAngularVelocity() * kRad2Deg : pending_angular_velocity_;
}

void RigidBody2D::set_angular_velocity(float deg_per_s) {
  if (constraints_ & kFreezeRotation) deg_per_s = 0;
  if (!body_) {
    pending_angular_velocity_ = deg_per_s;
    return;
  }
  body_->SetAngularVelocity(deg_per_s * kDeg2Rad);
}

Vec2 RigidBody2D::point_velocity(Vec2 p) const {
  return body_ ? from_b2(body_->GetLinearVelocityFromWorldPoint(to_b2(p))) : Vec2{};
}

void RigidBody2D::add_force(Vec2 force, ForceMode mode) {
  if (!body_) return;
  if (mode == ForceMode::Impulse)
    body_->ApplyLinearImpulseToCenter(to_b2(force), true);
  else
    body_->ApplyForceToCenter(to_b2(force), true);
}

void RigidBody2D::add_force_at_position(Vec2 force, Vec2 point, ForceMode mode) {
  if (!body_) return;
  if (mass_dirty_) apply_mass();  // the lever arm needs the current centre of mass
  if (mode == ForceMode::Impulse)
    body_->ApplyLinearImpulse(to_b2(force), to_b2(point), true);
  else
    body_->ApplyForce(to_b2(force), to_b2(point), true);
}

void RigidBody2D::add_torque(float torque, ForceMode mode) {
  if (!body_) return;
  if (mode == ForceMode::Impulse)
    body_->ApplyAngularImpulse(torque, true);
  else
    body_->ApplyTorque(torque, true);
}

void RigidBody2D::set_bullet(bool bullet) {
  is_bullet_ = bullet;
  if (body_) body_->SetBullet(bullet);
}

void RigidBody2D::set_sleeping_allowed(bool allowed) {
  sleeping_allowed_ = allowed;
  if (body_) body_->SetSleepingAllowed(allowed);
}

bool RigidBody2D::is_sleeping() const { return body_ && !body_->IsAwake(); }
void RigidBody2D::wake_up() {
  if (body_) body_->SetAwake(true);
}
void RigidBody2D::sleep() {
  if (body_) body_->SetAwake(false);
}

Vec2 RigidBody2D::position() const { return body_ ? from_b2(body_->GetPosition()) : node().position().xy(); }
float RigidBody2D::rotation() const { return body_ ? body_->GetAngle() * kRad2Deg : node().rotation(); }

Vec2 RigidBody2D::world_center_of_mass() const {
  if (!body_) return node().position().xy();
  if (mass_dirty_) const_cast<RigidBody2D*>(this)->apply_mass();
  return from_b2(body_->GetWorldCenter());
}

// Needs a body. Moves only the body and records the pose as already written, so the node is left
// to the caller.
void RigidBody2D::teleport(Vec2 p, float deg) {
  body_->SetTransform(to_b2(p), deg * kDeg2Rad);
  if (body_type_ != BodyType::Static) body_->SetAwake(true);
  written_position_ = p;
  written_rotation_ = deg;
  written_angle_ = body_->GetAngle();
  // Must follow SetTransform so the joint and held position are taken at the new place; with the
  // old ones hold_frozen() would pull the body back.
  if (constraints_ != kFreezeNone) apply_constraints();
}

void RigidBody2D::set_position(Vec2 p) {
  if (!body_) {
    node().set_position(p);
    return;
  }
  teleport(p, written_rotation_);
  // An earlier move_position() request is cancelled, while a pending rotation stays.
  move_pending_ = false;
  written_position_ = {p.x + 1, p.y};  // force the node write
  write_back();
  // The node write can change the key, and taking it again keeps pre_step() from treating that
  // write as a move by game code.
  node_key_ = compute_node_key();
}

void RigidBody2D::set_rotation(float deg) {
  if (!body_) {
    node().set_rotation(deg);
    return;
  }
  teleport(position(), deg);
  rotate_pending_ = false;
  // Both records are shifted so that write_back() does not return early. Changing only the degrees
  // would fail: an equal angle makes it reuse the stored degrees, which then match themselves. For
  // 90 the record holds 91, and the body's angle converts back to about 90, so the node is
  // written.
  written_rotation_ = deg + 1;
  written_angle_ = body_->GetAngle() + 1;
  write_back();
  node_key_ = compute_node_key();
}

void RigidBody2D::move_position(Vec2 p) {
  // Only the request is kept, so the last call before a step wins.
  move_pending_ = true;
  move_target_ = p;
}

void RigidBody2D::move_rotation(float deg) {
  rotate_pending_ = true;
  rotate_target_ = deg;
}

// --- stepping, driven by PhysicsWorld ---

void RigidBody2D::pre_step(float dt) {
  uint64_t key = compute_node_key();
  if (key != node_key_) {
    // Game code moved the node (or an ancestor): the body follows.
    node_key_ = key;
    const Node& n = node();
    Vec2 p = n.position().xy();
    float r = n.rotation();
    // A new key does not prove that the pose changed, as a new parent or scale alters it too.
    // Comparing with the last written pose avoids a needless teleport.
    if (p != written_position_ || r != written_rotation_) teleport(p, r);
    Vec2 s = n.lossy_scale();
    if (s != written_scale_) {
      written_scale_ = s;
      // Iterates over a copy, so the loop stays valid even if rebuild() changes colliders_.
      std::vector<Collider2D*> cols = colliders_;
      for (Collider2D* c : cols) c->rebuild();
    }
    int d = 0;
    for (const Node* q = n.parent(); q; q = q->parent()) ++d;
    // write_back() uses the parent's world matrix, so nodes nearer the root have to be written
    // first and a new depth calls for a new order.
    if (d != depth_) {
      depth_ = d;
      world_->write_order_dirty_ = true;
    }
  }
  if (move_pending_ || rotate_pending_) {
    if (body_type_ == BodyType::Kinematic && simulated_) {
      // The velocity covers the whole gap in one step, so dt must not be zero: from x = 1 to 3
      // with dt = 0.02 it is 100 units per second.
      if (move_pending_) body_->SetLinearVelocity(to_b2((move_target_ - position()) * (1.0f / dt)));
      // The difference is not wrapped: from 350 to 10 the body turns back by 340 degrees, while a
      // target of 370 turns it forward by 20.
      if (rotate_pending_) body_->SetAngularVelocity((rotate_target_ - rotation()) * kDeg2Rad / dt);
      body_->SetAwake(true);
      kinematic_moved_ = true;
    } else {
      teleport(move_pending_ ? move_target_ : position(), rotate_pending_ ? rotate_target_ : rotation());
      move_pending_ = rotate_pending_ = false;
    }
  }
  // Comes after the rebuilds above and before the bullet test, which reads the min_extent_
  // refreshed here.
  if (mass_dirty_) apply_mass();
  // Small fast bodies sweep their path so they cannot pass through thin ones.
  if (body_type_ == BodyType::Dynamic && !is_bullet_ && min_extent_ > 0) {
    b2Vec2 v = body_->GetLinearVelocity();
    // Squared form of "travels more than half the thinnest extent in this step". With an extent of
    // 0.2 and dt = 0.02 the limit is 5 units per second. The flag is cleared again once the body
    // slows down.
    bool fast = v.LengthSquared() * dt * dt > 0.25f * min_extent_ * min_extent_;
    if (fast != body_->IsBullet()) body_->SetBullet(fast);
  }
}

void RigidBody2D::post_step() {
  if (kinematic_moved_) {
    // Land exactly on the target and stop, as if moved there in one step.
    b2Vec2 p = move_pending_ ? to_b2(move_target_) : body_->GetPosition();
    float a = rotate_pending_ ? rotate_target_ * kDeg2Rad : body_->GetAngle();
    if (p.x != body_->GetPosition().x || p.y != body_->GetPosition().y || a != body_->GetAngle())
      body_->SetTransform(p, a);
    // Only the motion that was requested is stopped, so a body moved by position alone keeps its
    // own spin.
    if (move_pending_) body_->SetLinearVelocity(b2Vec2(0, 0));
    if (rotate_pending_) body_->SetAngularVelocity(0);
    kinematic_moved_ = move_pending_ = rotate_pending_ = false;
  }
  // Runs after the landing above, so a frozen axis wins over a requested target.
  if (body_type_ != BodyType::Static) hold_frozen();
}

void RigidBody2D::write_back() {
  Vec2 p = from_b2(body_->GetPosition());
  float angle = body_->GetAngle();
  // An unchanged angle keeps the node's own degrees (no round trip through radians).
  float r = angle == written_angle_ ? written_rotation_ : angle * kRad2Deg;
  // A body that did not move leaves its node untouched.
  if (p == written_position_ && r == written_rotation_) return;
  written_position_ = p;
  written_rotation_ = r;
  written_angle_ = angle;
  Node& n = node();
  Node* parent = n.parent();
  Vec3 lp = n.local_position();
  if (!parent) {
    n.set_local_position(Vec3(p, lp.z));
    n.set_local_rotation(r);
  } else {
    // The parent's matrix must already hold this step's pose. With an unrotated, unscaled parent
    // at (10, 0), a body at (12, 3) gets the local position (2, 3). The node's own z is kept.
    Vec2 l = parent->world_matrix().inverse().apply(p);
    n.set_local_position(Vec3(l, lp.z));
    // World rotation is the parent's plus the local one, so a body at 90 under a parent at 30
    // stores 60.
    n.set_local_rotation(r - parent->rotation());
  }
}

}  // namespace mnau::platform
