// Joints that stick a soft body to something (a point, an edge or a point of an
// object): made as rigid rods, broken by how fast their sides move apart, and
// forgotten when a body they hold goes away.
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

SoftBodyAnchor SoftBodyAnchor::at_point(SoftBody& body, int index) {
  SoftBodyAnchor a;
  a.object = &body.node();
  a.body = &body;
  a.point0 = index;
  return a;
}

SoftBodyAnchor SoftBodyAnchor::at_edge(SoftBody& body, int index0, int index1) {
  SoftBodyAnchor a = at_point(body, index0);
  a.point1 = index1;
  return a;
}

SoftBodyAnchor SoftBodyAnchor::at_local_point(Node& object, Vec2 local_point) {
  SoftBodyAnchor a;
  a.object = &object;
  a.local_point = local_point;
  return a;
}

void SoftBodyJoint::set_breakable(bool breakable, float break_velocity) {
  breakable_ = breakable;
  break_velocity_ = break_velocity;
}

void SoftBodyJoint::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (world_)
    for (b2Joint* p : parts_) world_->b2world().DestroyJoint(p);
  parts_.clear();
  if (owner_) {
    auto& list = owner_->joints_;
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->get() == this) {
        list.erase(it);
        break;
      }
  }
  owner_ = nullptr;
  world_ = nullptr;
}

std::shared_ptr<SoftBodyJoint> SoftBody::add_joint(const SoftBodyAnchor& a, const SoftBodyAnchor& b,
                                                   float break_velocity) {
  auto joint = std::make_shared<SoftBodyJoint>();
  joint->a_ = a;
  joint->b_ = b;
  joint->breakable_ = std::isfinite(break_velocity);
  joint->break_velocity_ = break_velocity;
  joint->destroyed_ = true;
  if (!built()) return joint;

  struct Side {
    std::vector<std::pair<b2Body*, b2Vec2>> bodies;
  };
  auto resolve = [&](const SoftBodyAnchor& an, Side& side) -> bool {
    if (an.on_soft_body()) {
      SoftBody* sb = an.body.get();
      std::vector<int> indices{an.point0};
      if (an.is_edge()) indices.push_back(an.point1);
      for (int idx : indices) {
        b2Body* pb = sb->point_body(idx);
        if (!pb) return false;
        side.bodies.push_back({pb, pb->GetPosition()});
      }
      return true;
    }
    Node* obj = an.object.get();
    if (!obj) return false;
    Vec2 world_point = obj->transform_point(an.local_point);
    RigidBody2D* rb = obj->get_component_in_parent<RigidBody2D>();
    b2Body* body = rb && rb->b2body() ? rb->b2body() : world_->ground_body();
    if (!body) return false;
    side.bodies.push_back({body, to_b2(world_point)});
    return true;
  };
  Side sa, sb;
  if (!resolve(a, sa) || !resolve(b, sb)) return joint;
  // Rigid rods from every body of one side to every body of the other, at their present
  // lengths: one rod for point-to-object, a triangle for point-to-edge.
  for (auto& [ba, pa] : sa.bodies)
    for (auto& [bb, pb] : sb.bodies) {
      if (ba == bb) continue;
      b2DistanceJointDef jd;
      jd.Initialize(ba, bb, pa, pb);
      jd.stiffness = 0;
      jd.damping = 0;
      jd.collideConnected = true;  // the stuck point still rests on the surface
      joint->parts_.push_back(world_->b2world().CreateJoint(&jd));
    }
  if (joint->parts_.empty()) return joint;
  joint->destroyed_ = false;
  joint->owner_ = this;
  joint->world_ = world_;
  joints_.push_back(joint);
  return joint;
}

void SoftBody::check_joints(float dt) {
  if (joints_.empty() || dt <= 0) return;
  // Where each side is and how it moves: a soft body as a whole (centroid, average
  // velocity), anything else at its anchor.
  auto side = [](const SoftBodyJoint& j, const SoftBodyAnchor& an, bool is_a, Vec2& at, Vec2& vel) {
    if (SoftBody* sb = an.body.get(); sb && sb->built()) {
      at = sb->fit_.centroid;
      vel = sb->velocity();
      return;
    }
    // The rods' anchors on this side: A ends for side A, B ends for side B.
    b2Joint* p = j.parts_.front();
    b2Vec2 w = is_a ? p->GetAnchorA() : p->GetAnchorB();
    const b2Body* body = is_a ? p->GetBodyA() : p->GetBodyB();
    at = from_b2(w);
    vel = from_b2(body->GetLinearVelocityFromWorldPoint(w));
  };
  for (auto& j : std::vector<std::shared_ptr<SoftBodyJoint>>(joints_)) {
    if (j->destroyed_ || j->parts_.empty()) continue;
    Vec2 pa, va, pb, vb;
    side(*j, j->a_, true, pa, va);
    side(*j, j->b_, false, pb, vb);
    Vec2 rel = va - vb;
    Vec2 apart = pa - pb;
    float len = apart.length();
    j->last_pull_ = len > 1e-4f ? Vec2::dot(rel, apart / len) : rel.length();
    if (j->breakable_ && j->last_pull_ > j->break_velocity_) j->destroy();
  }
}

void SoftBody::forget_joint(b2Joint* joint) {
  for (auto& sp : springs_)
    if (sp.joint == joint) {
      sp.joint = nullptr;
      // A center body that went away takes its spokes; a new one is tied on later.
      if (sp.s.is_spoke() && spoked_center_ != own_center_) spoked_center_ = nullptr;
    }
  for (auto& j : std::vector<std::shared_ptr<SoftBodyJoint>>(joints_)) {
    auto it = std::find(j->parts_.begin(), j->parts_.end(), joint);
    if (it == j->parts_.end()) continue;
    // One rod gone means a side went away: the rest of the joint goes too.
    j->parts_.erase(it);
    j->destroy();
  }
}

}  // namespace mnau::platform
