// What game code reads from a soft body and how it pushes one: point masses,
// kinematic mode, velocity, forces, torque, mass and area.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/node.h"
#include "platform/physics/rigid_body.h"
#include "platform/softbody/box2d_convert.h"
#include "platform/softbody/soft_body.h"

namespace mnau::platform {

using softbody_detail::from_b2;
using softbody_detail::to_b2;

// Reads a soft body's state straight from its Box2D point bodies and pushes it by writing to those
// same bodies, so changes act on the next physics step. Masses and multipliers live in the point
// records, which every mass-weighted sum here uses. Whole-body pushes are shared out by mass,
// while a change of mass or mode also has to reapply the springs, whose stiffness cap depends on
// the bodies they join.
PointMass SoftBody::point_mass_at(int index) const {
  b2Body* b = point_body(index);
  if (!b) throw std::out_of_range("SoftBody on '" + node().name() + "': no point mass " + std::to_string(index));
  const Point& p = points_[static_cast<size_t>(index)];
  return PointMass{from_b2(b->GetPosition()), from_b2(b->GetLinearVelocity()), p.mass, p.multiplier};
}

void SoftBody::set_point_mass(int index, const PointMass& pm) {
  b2Body* b = point_body(index);
  if (!b) throw std::out_of_range("SoftBody on '" + node().name() + "': no point mass " + std::to_string(index));
  Point& p = points_[static_cast<size_t>(index)];
  // The floor keeps a zero or negative mass out of the divisions by mass elsewhere.
  p.mass = std::max(pm.mass, 1e-4f);
  p.multiplier = std::max(pm.shape_matching_multiplier, 0.0f);
  if (!kinematic_) set_body_kinematic(b, false, p.mass);
  // Moves under about 1e-6 units are skipped, so writing back a point just read with only its
  // velocity changed does not teleport it.
  if ((from_b2(b->GetPosition()) - pm.position).length_squared() > 1e-12f) b->SetTransform(to_b2(pm.position), 0);
  b->SetLinearVelocity(to_b2(pm.velocity));
  refresh_rest();
  for (auto& sp : springs_)
    if (sp.s.a == index || sp.s.b == index) apply_spring(sp);
}

// Before the body is built only the flag is stored.
void SoftBody::set_kinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (!built()) return;
  for (auto& p : points_) set_body_kinematic(p.body, kinematic, p.mass);
  if (own_center_) set_body_kinematic(own_center_, kinematic, center_mass);
  // Must follow the body changes: the cap uses the reduced mass of the dynamic ends, and with none
  // there is no cap.
  for (auto& sp : springs_) apply_spring(sp);
  // Start following (or being followed) from where the node is now.
  written_position_ = node().position().xy();
  written_rotation_ = node().rotation();
}

Vec2 SoftBody::velocity() const {
  Vec2 sum{};
  float m = 0;
  for (const auto& p : points_) {
    sum += from_b2(p.body->GetLinearVelocity()) * p.mass;
    m += p.mass;
  }
  return m > 0 ? sum / m : Vec2{};
}

// In kinematic mode the next step replaces these point velocities with the ones that reach the
// node's pose.
void SoftBody::set_linear_velocity(Vec2 v) {
  for (auto& p : points_) {
    p.body->SetLinearVelocity(to_b2(v));
    p.body->SetAwake(true);
  }
  if (own_center_) own_center_->SetLinearVelocity(to_b2(v));
  if (RigidBody2D* c = center_body.get(); c && c->b2body()) c->set_velocity(v);
  if (RigidBody2D* f = follower(); f && f->b2body()) f->set_velocity(v);
}

float SoftBody::total_mass() const {
  float m = 0;
  for (const auto& p : points_) m += p.mass;
  if (own_center_) m += center_mass;
  return m;
}

void SoftBody::add_force(Vec2 force) {
  if (!built() || kinematic_) return;
  float m = total_mass();
  RigidBody2D* c = center_body.get();
  // A center that isn't dynamic counts as zero, so no share of the force is lost on it.
  float mc = c && c->b2body() && c->body_type() == BodyType::Dynamic ? c->mass() : 0.0f;
  float total = m + mc;
  if (total <= 0) return;
  // Shares by mass give every part the same acceleration: force 8 on a ring of 3 and a center of 1
  // splits into 6 and 2.
  for (auto& p : points_) p.body->ApplyForceToCenter(to_b2(force * (p.mass / total)), true);
  if (own_center_) own_center_->ApplyForceToCenter(to_b2(force * (center_mass / total)), true);
  if (mc > 0) c->add_force(force * (mc / total));
}

void SoftBody::add_torque(float torque) {
  if (!built() || kinematic_) return;
  Vec2 c{};
  float m = 0;
  for (const auto& p : points_) {
    c += from_b2(p.body->GetPosition()) * p.mass;
    m += p.mass;
  }
  if (m <= 0) return;
  c = c / m;
  float inertia = 0;
  for (const auto& p : points_) inertia += p.mass * (from_b2(p.body->GetPosition()) - c).length_squared();
  // With all points at the centroid there is no lever arm, and the division below would blow up.
  if (inertia <= 1e-9f) return;
  // Tangential forces m r_perp tau / J: their moments add up to tau, their sum to zero.
  for (auto& p : points_) {
    Vec2 r = from_b2(p.body->GetPosition()) - c;
    p.body->ApplyForceToCenter(to_b2(Vec2{-r.y, r.x} * (torque * p.mass / inertia)), true);
  }
}

float SoftBody::area() const {
  if (!built()) return 0;
  std::vector<Vec2> pos;
  pos.reserve(points_.size());
  for (const auto& p : points_) pos.push_back(from_b2(p.body->GetPosition()));
  float a = signed_area(pos);
  // The rest winding sets the sign, so a negative result means the ring has turned inside out.
  return rest_area_ < 0 ? -a : a;
}

float SoftBody::rest_area() const { return std::fabs(rest_area_); }

}  // namespace mnau::platform
