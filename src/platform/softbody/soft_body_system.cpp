// SoftBodySystem: runs every soft body's step inside the physics step, passes on
// destroyed joints, and turns point contacts into collision events after the step.
#include <box2d/box2d.h>

#include <algorithm>

#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/softbody/box2d_convert.h"
#include "platform/softbody/soft_body.h"

namespace mnau::platform {

using softbody_detail::from_b2;

SoftBodySystem::SoftBodySystem(Scene& scene) : scene_(scene), world_(&scene.system<PhysicsWorld>()) {
  world_->add_step_hooks(
      [this](float dt) {
        for (SoftBody* b : std::vector<SoftBody*>(bodies_)) b->before_step(dt);
      },
      [this](float dt) {
        for (SoftBody* b : std::vector<SoftBody*>(bodies_)) b->after_step(dt);
      });
  world_->add_contact_callback([this](const ContactEvent& e) { on_contact(e); });
  world_->add_joint_destroyed_callback([this](b2Joint* j) {
    for (SoftBody* b : bodies_) b->forget_joint(j);
  });
}

// The world is torn down with the scene's systems; it never calls back after that.
SoftBodySystem::~SoftBodySystem() = default;

int SoftBodySystem::next_group() {
  // Box2D groups are 16-bit; bodies that share a group after a wrap only stop touching
  // each other.
  int g = next_group_;
  next_group_ = next_group_ >= 32000 ? 1 : next_group_ + 1;
  return g;
}

void SoftBodySystem::add(SoftBody& b) { bodies_.push_back(&b); }

void SoftBodySystem::remove(SoftBody& b) {
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &b), bodies_.end());
  for (auto& p : pending_) {
    if (p.a == &b) p.a = nullptr;
    if (p.b == &b) p.b = nullptr;
  }
}

SoftBody* SoftBodySystem::live_owner(const void* owner) const {
  if (!owner) return nullptr;
  for (SoftBody* b : bodies_)
    if (b == owner) return b;
  return nullptr;
}

void SoftBodySystem::on_contact(const ContactEvent& e) {
  if (e.phase != ContactPhase::Begin || e.is_trigger) return;
  SoftBody* sa = e.tag_a.collider ? nullptr : live_owner(e.tag_a.owner);
  SoftBody* sb = e.tag_b.collider ? nullptr : live_owner(e.tag_b.owner);
  if (!sa && !sb) return;
  Vec2 hit{};
  if (e.point_count > 0) {
    for (int i = 0; i < e.point_count; ++i) hit += e.points[i];
    hit = hit / static_cast<float>(e.point_count);
  } else if (sa) {
    hit = from_b2(sa->point_body(e.tag_a.index)->GetPosition()) + e.normal * sa->point_radius_scaled();
  } else {
    hit = from_b2(sb->point_body(e.tag_b.index)->GetPosition()) - e.normal * sb->point_radius_scaled();
  }
  auto other_object = [](SoftBody* s, const Ref<Collider2D>& c) -> Node* {
    if (s) return &s->node();
    return c ? &c->node() : nullptr;
  };
  if (sa) {
    Node* ob = other_object(sb, e.collider_b);
    if (ob)
      pending_.push_back(Pending{sa, e.tag_a.index, sb, sb != nullptr, sb ? e.tag_b.index : -1,
                                 sb ? Ref<Collider2D>() : e.collider_b, ob, hit, e.normal, e.relative_velocity});
  }
  if (sb) {
    Node* oa = other_object(sa, e.collider_a);
    if (oa)
      pending_.push_back(Pending{sb, e.tag_b.index, sa, sa != nullptr, sa ? e.tag_a.index : -1,
                                 sa ? Ref<Collider2D>() : e.collider_a, oa, hit, -e.normal, -e.relative_velocity});
  }
}

void SoftBodySystem::after_fixed_step() {
  if (pending_.empty()) return;
  std::vector<Pending> batch;
  batch.swap(pending_);
  auto contact_of = [](const Pending& p) {
    SoftBodyContact c;
    c.object_a = &p.a->node();
    c.body_a = p.a;
    c.point_a = p.point_a;
    c.object_b = p.object_b;
    c.collider_b = p.collider_b;
    c.point = p.point;
    c.normal = p.normal;
    c.relative_velocity = p.relative_velocity;
    if (p.b && p.point_b >= 0) {
      // The touched edge of B: the neighbour side of the touched point nearer the hit.
      SoftBody& b = *p.b;
      int n = b.point_count_built();
      int j = p.point_b, next = (j + 1) % n, prev = (j + n - 1) % n;
      auto seg_dist = [&](int i0, int i1) {
        Vec2 a0 = from_b2(b.point_body(i0)->GetPosition()), a1 = from_b2(b.point_body(i1)->GetPosition());
        Vec2 ab = a1 - a0;
        float t = ab.length_squared() > 0 ? std::clamp(Vec2::dot(p.point - a0, ab) / ab.length_squared(), 0.0f, 1.0f)
                                          : 0.0f;
        return (p.point - (a0 + ab * t)).length_squared();
      };
      c.body_b = p.b;
      if (seg_dist(j, next) <= seg_dist(prev, j)) {
        c.edge_b0 = j;
        c.edge_b1 = next;
      } else {
        c.edge_b0 = prev;
        c.edge_b1 = j;
      }
    }
    return c;
  };
  // Every event is made before any is delivered: a callback may switch a body off.
  std::vector<SoftBodyCollision> events;
  for (SoftBody* body : bodies_) {
    SoftBodyCollision col;
    col.body = body;
    for (const Pending& p : batch) {
      if (!p.a || (p.a != body && p.b != body)) continue;
      // The other side went away since the step.
      if (p.b_soft ? !p.b : !p.collider_b) continue;
      col.contacts.push_back(contact_of(p));
    }
    if (!col.contacts.empty()) events.push_back(std::move(col));
  }
  for (const SoftBodyCollision& col : events) {
    SoftBody* body = col.body.get();
    if (!body) continue;
    std::vector<Ref<Component>> targets;
    for (const auto& c : body->node().components()) targets.emplace_back(c.get());
    for (auto& t : targets)
      if (Component* c = t.get()) c->on_collision(col);
  }
}

}  // namespace mnau::platform
