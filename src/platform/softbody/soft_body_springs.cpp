// What keeps a soft body in shape: the springs along and across the ring, the spokes
// to its center, and each step's shape-matching and area-pressure forces.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/time.h"
#include "platform/physics/rigid_body.h"
#include "platform/softbody/box2d_convert.h"
#include "platform/softbody/soft_body.h"

namespace mnau::platform {

using softbody_detail::from_b2;
using softbody_detail::to_b2;

namespace {

// Springs are applied no stiffer than this fraction of the step rate (in Hz): beyond
// half of it an explicit spring blows up, and a margin keeps chains of them calm.
constexpr float kMaxSpringFraction = 0.25f;
// How far a free spring may stretch, in rest lengths (in effect no limit).
constexpr float kFreeSpringStretch = 100.0f;
// Shape matching is an explicit force: keep omega * dt well below 1.
constexpr float kMaxShapeMatchingOmegaDt = 0.5f;

float step_rate() { return static_cast<float>(1.0 / Time::kFixedStep); }

float reduced_mass(float a, float b) {
  if (a <= 0) return b;
  if (b <= 0) return a;
  return a * b / (a + b);
}

float spring_mass(const b2Body* a, const b2Body* b) {
  return reduced_mass(a->GetType() == b2_dynamicBody ? a->GetMass() : 0.0f,
                      b->GetType() == b2_dynamicBody ? b->GetMass() : 0.0f);
}

}  // namespace

void SoftBody::make_spring(int a, int b, float frequency, float ratio, bool spoke) {
  b2Body* ba = a == SoftBodySpring::kCenter ? spoked_center_ : points_[static_cast<size_t>(a)].body;
  b2Body* bb = b == SoftBodySpring::kCenter ? spoked_center_ : points_[static_cast<size_t>(b)].body;
  Spring sp;
  sp.s.a = a;
  sp.s.b = b;
  sp.s.rest_length = (from_b2(ba->GetPosition()) - from_b2(bb->GetPosition())).length();
  // Stiffness from the frequency at the build masses (kinematic points count as their
  // set mass, so a body built kinematic gets the same springs).
  float ma = a == SoftBodySpring::kCenter ? (ba == own_center_ ? center_mass : ba->GetMass())
                                          : points_[static_cast<size_t>(a)].mass;
  float mb = points_[static_cast<size_t>(b)].mass;
  float mu = reduced_mass(ma, mb);
  float omega = 2 * kPi * frequency;
  sp.s.stiffness = mu * omega * omega;
  sp.s.damping = 2 * mu * ratio * omega;
  if (spoke) {
    sp.s.min_length = spoke_min * sp.s.rest_length;
    sp.s.max_length = spoke_max * sp.s.rest_length;
  }
  b2DistanceJointDef jd;
  jd.bodyA = ba;
  jd.bodyB = bb;
  jd.localAnchorA.SetZero();
  jd.localAnchorB.SetZero();
  jd.length = std::max(sp.s.rest_length, b2_linearSlop);
  jd.minLength = std::max(sp.s.min_length, b2_linearSlop);
  // A finite limit even for free springs: Box2D 2.4 turns an infinite one into NaN
  // between two kinematic bodies.
  jd.maxLength = std::isfinite(sp.s.max_length) ? sp.s.max_length : kFreeSpringStretch * std::max(sp.s.rest_length, 0.01f);
  jd.collideConnected = false;
  sp.joint = world_->b2world().CreateJoint(&jd);
  springs_.push_back(sp);
  apply_spring(springs_.back());
}

void SoftBody::apply_spring(Spring& sp) {
  if (!sp.joint) return;
  auto* j = static_cast<b2DistanceJoint*>(sp.joint);
  float mu = spring_mass(j->GetBodyA(), j->GetBodyB());
  float k = std::max(sp.s.stiffness, 0.0f);
  if (mu > 0) {
    float omega_max = 2 * kPi * kMaxSpringFraction * step_rate();
    k = std::min(k, mu * omega_max * omega_max);
  }
  j->SetStiffness(k);
  j->SetDamping(std::max(sp.s.damping, 0.0f));
}

void SoftBody::connect_external_center() {
  RigidBody2D* rb = center_body.get();
  b2Body* cb = rb ? rb->b2body() : nullptr;
  if (!cb || cb == spoked_center_ || points_.empty()) return;
  // New (or re-made) center body: drop spokes to the old one and tie the ring to it.
  for (auto it = springs_.begin(); it != springs_.end();) {
    if (it->s.is_spoke()) {
      if (it->joint) world_->b2world().DestroyJoint(it->joint);
      it = springs_.erase(it);
    } else {
      ++it;
    }
  }
  spoked_center_ = cb;
  int n = point_count_built();
  bool first = spoke_lengths_.empty();
  if (first) {
    spoke_lengths_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      spoke_lengths_[static_cast<size_t>(i)] =
          (from_b2(cb->GetPosition()) - from_b2(points_[static_cast<size_t>(i)].body->GetPosition())).length();
  }
  for (int i = 0; i < n; ++i) {
    make_spring(SoftBodySpring::kCenter, i, spoke_frequency, spoke_damping_ratio, true);
    Spring& sp = springs_.back();
    // Reconnecting keeps the first rest lengths, whatever the ring looks like now.
    sp.s.rest_length = spoke_lengths_[static_cast<size_t>(i)];
    sp.s.min_length = spoke_min * sp.s.rest_length;
    sp.s.max_length = spoke_max * sp.s.rest_length;
    auto* j = static_cast<b2DistanceJoint*>(sp.joint);
    j->SetLength(std::max(sp.s.rest_length, b2_linearSlop));
    j->SetMinLength(std::max(sp.s.min_length, b2_linearSlop));
    j->SetMaxLength(sp.s.max_length);
  }
}

SoftBodySpring SoftBody::spring(int index) const {
  if (index < 0 || index >= spring_count())
    throw std::out_of_range("SoftBody on '" + node().name() + "': no spring " + std::to_string(index));
  return springs_[static_cast<size_t>(index)].s;
}

void SoftBody::set_spring(int index, const SoftBodySpring& s) {
  if (index < 0 || index >= spring_count())
    throw std::out_of_range("SoftBody on '" + node().name() + "': no spring " + std::to_string(index));
  Spring& sp = springs_[static_cast<size_t>(index)];
  sp.s.stiffness = s.stiffness;
  sp.s.damping = s.damping;
  apply_spring(sp);
}

void SoftBody::apply_shape_forces(float dt, float total, Vec2 vc, float omega) {
  size_t n = points_.size();
  // Shape matching: each point is pulled to its place in the fitted rest shape.
  float k_max = (kMaxShapeMatchingOmegaDt / dt) * (kMaxShapeMatchingOmegaDt / dt);
  float area_now = signed_area(pos_);
  float rel = rest_area_ != 0 ? std::clamp((rest_area_ - area_now) / rest_area_, -1.0f, 1.0f) : 0.0f;
  // Area pressure: outward along every edge in proportion to the area lost.
  float p_edge = rest_perimeter_ > 0 ? pressure * total * rel / rest_perimeter_ : 0.0f;
  float sign = rest_area_ < 0 ? -1.0f : 1.0f;
  for (size_t i = 0; i < n; ++i) {
    Vec2 force{};
    float k = std::min(shape_matching * points_[i].multiplier, k_max);
    if (k > 0) {
      Vec2 r = pos_[i] - fit_.centroid;
      Vec2 v_rigid = vc + Vec2{-r.y, r.x} * omega;
      float c = 2 * shape_matching_damping * std::sqrt(k);
      force += (fit_.goal(rest_offsets_[i]) - pos_[i]) * (k * mass_[i]) - (vel_[i] - v_rigid) * (c * mass_[i]);
    }
    if (p_edge != 0) {
      // Half of each neighbouring edge's push.
      Vec2 next = pos_[(i + 1) % n] - pos_[i];
      Vec2 prev = pos_[i] - pos_[(i + n - 1) % n];
      Vec2 outward = (Vec2{next.y, -next.x} + Vec2{prev.y, -prev.x}) * (0.5f * sign);
      force += outward * p_edge;
    }
    // A resting ring may sleep: no force wakes it.
    points_[i].body->ApplyForceToCenter(to_b2(force), false);
  }
}

}  // namespace mnau::platform
