// One physics step of a soft body: before it, follow moves by game code (or the node
// when kinematic) and apply the shape forces; after it, fit the ring, place the node
// on it and test the joints.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/node.h"
#include "platform/physics/rigid_body.h"
#include "platform/softbody/box2d_convert.h"
#include "platform/softbody/soft_body.h"

namespace mnau::platform {

using softbody_detail::from_b2;
using softbody_detail::to_b2;

namespace {

// Points moving further than this share of their radius in a step use continuous collision.
constexpr float kBulletStepFraction = 0.75f;
// A kinematic body whose node moved further than this in one step is placed, not swept.
constexpr float kKinematicJump = 1.0f;

}  // namespace

void SoftBody::gather() {
  size_t n = points_.size();
  pos_.resize(n);
  vel_.resize(n);
  mass_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    pos_[i] = from_b2(points_[i].body->GetPosition());
    vel_[i] = from_b2(points_[i].body->GetLinearVelocity());
    mass_[i] = points_[i].mass;
  }
}

void SoftBody::move_with_node() {
  Vec2 p = node().position().xy();
  float r = node().rotation();
  if ((p - written_position_).length_squared() < 1e-10f && std::fabs(r - written_rotation_) < 1e-4f) return;
  // Game code moved the node: carry the ring along rigidly.
  Affine2 t = Affine2::trs(p, r, {1, 1}) * Affine2::trs(written_position_, written_rotation_, {1, 1}).inverse();
  float turn = (r - written_rotation_) * kDeg2Rad;
  auto move = [&](b2Body* b) {
    b->SetTransform(to_b2(t.apply(from_b2(b->GetPosition()))), b->GetAngle() + turn);
    b->SetLinearVelocity(to_b2(t.apply_vector(from_b2(b->GetLinearVelocity()))));
  };
  for (auto& pt : points_) move(pt.body);
  if (own_center_) move(own_center_);
  fit_.centroid = t.apply(fit_.centroid);
  fit_.angle += turn;
  fit_.cos_a = std::cos(fit_.angle);
  fit_.sin_a = std::sin(fit_.angle);
  written_position_ = p;
  written_rotation_ = r;
}

void SoftBody::follow_node(float dt) {
  Vec2 p = node().position().xy();
  float r = node().rotation();
  Affine2 pose = Affine2::trs(p, r, {1, 1});
  // Reach the node's pose at the end of this step; a jump is a teleport, not a sweep.
  bool jump = false;
  for (size_t i = 0; i < points_.size() && !jump; ++i)
    jump = (pose.apply(rest_scaled_[i]) - from_b2(points_[i].body->GetPosition())).length() > kKinematicJump;
  auto drive = [&](b2Body* b, Vec2 target) {
    if (jump) {
      b->SetTransform(to_b2(target), 0);
      b->SetLinearVelocity({0, 0});
    } else {
      b->SetLinearVelocity(to_b2((target - from_b2(b->GetPosition())) * (1.0f / dt)));
    }
  };
  for (size_t i = 0; i < points_.size(); ++i) drive(points_[i].body, pose.apply(rest_scaled_[i]));
  if (own_center_) drive(own_center_, pose.apply(rest_centroid_));
  written_position_ = p;
  written_rotation_ = r;
}

void SoftBody::before_step(float dt) {
  if (!built()) return;
  if (node().layer() != applied_layer_) {
    // Box2D asks the filter only for new pairs: look at the existing ones again.
    applied_layer_ = node().layer();
    for (size_t i = 0; i < points_.size(); ++i) {
      tags_[i].layer = applied_layer_;
      points_[i].body->GetFixtureList()->Refilter();
    }
  }
  connect_external_center();
  if (kinematic_) {
    follow_node(dt);
    return;
  }
  move_with_node();
  gather();
  size_t n = points_.size();
  fit_ = fit_shape(pos_, mass_, rest_offsets_, fit_.angle);

  float total = 0;
  Vec2 vc{};
  for (size_t i = 0; i < n; ++i) {
    total += mass_[i];
    vc += vel_[i] * mass_[i];
  }
  if (total <= 0) return;
  vc = vc / total;
  // Angular velocity of the ring about its centroid (for damping only the deformation).
  float l = 0, inertia = 0;
  for (size_t i = 0; i < n; ++i) {
    Vec2 r = pos_[i] - fit_.centroid;
    l += mass_[i] * Vec2::cross(r, vel_[i] - vc);
    inertia += mass_[i] * r.length_squared();
  }
  float omega = inertia > 1e-9f ? l / inertia : 0.0f;

  apply_shape_forces(dt, total, vc, omega);

  // Fast falls get continuous collision against other moving bodies too, so a point
  // cannot skip through a thin drawn line in one step; slow ones do without (cheaper).
  bool fast = bullet || vc.length() * dt > kBulletStepFraction * point_radius_scaled();
  if (fast != points_.front().body->IsBullet())
    for (auto& pt : points_) pt.body->SetBullet(fast);

  if (RigidBody2D* f = follower(); f && f->b2body()) {
    f->set_velocity(vc);
    f->set_angular_velocity(omega * kRad2Deg);
  }
}

void SoftBody::place_node() {
  Vec2 p = fit_.goal(origin_offset_);
  float deg = fit_.angle * kRad2Deg;
  RigidBody2D* rb = node().get_component<RigidBody2D>();
  if (rb && rb->b2body()) {
    rb->set_position(p);
    rb->set_rotation(deg);
  } else {
    node().set_position(p);
    node().set_rotation(deg);
  }
  written_position_ = node().position().xy();
  written_rotation_ = node().rotation();
}

void SoftBody::after_step(float dt) {
  if (!built()) return;
  gather();
  fit_ = fit_shape(pos_, mass_, rest_offsets_, fit_.angle);
  if (!kinematic_) place_node();
  check_joints(dt);
}

}  // namespace mnau::platform
