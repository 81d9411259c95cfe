// Joints that stick a soft body to something (a point, an edge or a point of an
// object): made as rigid rods, broken by the load they carry, and forgotten when a
// body they hold goes away.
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

// A rigid rod never lets its ends drift apart, so how fast they separate says nothing;
// what the joints carry does. The pull impulse of a body's joints in one step, divided
// by the body's mass (with its center), is the speed at which the body as a whole would
// have left had the glue let go: the break velocity keeps its meaning as a speed of
// separation. The joints hold the body together, so their pulls add up as vectors:
// stress inside the ring that one rod takes and the next one gives back cancels out,
// and what remains is what keeps the body from leaving. Pushes are the contacts' job.
void SoftBody::check_joints(float dt) {
  if (joints_.empty() || dt <= 0 || !built()) return;
  struct Held {
    std::shared_ptr<SoftBodyJoint> joint;
    std::vector<SoftBodyJoint::RodPull> pulls;
  };
  std::vector<Held> held;
  Vec2 net{};
  for (auto& j : joints_) {
    if (j->destroyed_ || j->parts_.empty()) continue;
    Held h{j, {}};
    net += j->pull_on(*this, dt, h.pulls);
    held.push_back(std::move(h));
  }
  float mass = total_mass();
  if (RigidBody2D* c = center_body.get(); c && c->b2body() && c->body_type() == BodyType::Dynamic && !own_center_)
    mass += c->mass();
  const float load = mass > 0 ? net.length() / mass : 0.0f;
  for (Held& h : held) {
    SoftBodyJoint& j = *h.joint;
    j.last_load_ = load;
    if (!j.breakable_ || load <= j.break_velocity_) continue;
    // Too weak to have held this step: it let go at its start, so its ends keep the
    // motion it took from them (a push that breaks the glue still throws the body).
    for (const auto& [rod, impulse] : h.pulls) {
      rod->GetBodyA()->ApplyLinearImpulse(to_b2(-impulse), rod->GetAnchorA(), true);
      rod->GetBodyB()->ApplyLinearImpulse(to_b2(impulse), rod->GetAnchorB(), true);
    }
    j.destroy();
  }
}

Vec2 SoftBodyJoint::pull_on(const SoftBody& body, float dt, std::vector<RodPull>& pulls) const {
  const bool a_is_body = a_.body.get() == &body, b_is_body = b_.body.get() == &body;
  Vec2 on_body{};
  for (b2Joint* p : parts_) {
    b2Vec2 u = p->GetAnchorB() - p->GetAnchorA();
    if (u.Normalize() < b2_epsilon) continue;
    // The reaction is the force on body B over the step; against u it pulls B back to A.
    float tension = -b2Dot(p->GetReactionForce(1 / dt), u) * dt;
    if (tension <= 0) continue;
    Vec2 toward_b = from_b2(tension * u);  // the pull on A; B gets the opposite
    pulls.push_back({p, toward_b});
    if (a_is_body) on_body += toward_b;
    if (b_is_body) on_body -= toward_b;
  }
  return on_body;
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
