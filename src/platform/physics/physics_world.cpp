/*
 * Runs one Box2D world for a scene. fixed_step brings shapes, bodies and joints up to date, steps
 * Box2D, then writes the results back to the nodes; the listener only queues contacts meanwhile.
 * after_fixed_step must follow it, because that is where queued contact events and trigger enters
 * and exits reach game code. Trigger contacts are counted per pair of colliders, keyed by serial
 * numbers, so a collider made of several shapes reports once. The queries take candidates from
 * Box2D's broad phase, test them exactly and settle ties by the lower serial, which keeps results
 * repeatable.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/physics/box2d_bridge.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigid_body.h"

namespace mnau::platform {

using detail::collider_of;
using detail::fixture_contains;
using detail::from_b2;
using detail::tag_of;
using detail::to_b2;

// Numbers start at 1, so 0 is not handed out. The counter has no lock: callers must stay on one
// thread.
uint64_t detail::next_serial() {
  static uint64_t next = 1;
  return next++;
}

namespace {

// Casts without a length stop here: far beyond any level.
constexpr float kLongestCast = 1.0e4f;

// Ray cast over the broad phase with our own shape tests (rounded shapes included).
// report(fixture, point, normal, fraction) returns the new clip fraction, or -1 to skip.
template <class Report>
void tree_ray_cast(const b2World& world, b2Vec2 p1, b2Vec2 p2, Report&& report) {
  struct Wrapper {
    const b2BroadPhase* broad_phase;
    Report* report;
    float RayCastCallback(const b2RayCastInput& input, int32 proxy_id) {
      auto* proxy = static_cast<b2FixtureProxy*>(broad_phase->GetUserData(proxy_id));
      b2RayCastOutput out;
      // Returning the unchanged maxFraction on a miss keeps the ray at its current length.
      if (!detail::fixture_ray_cast(proxy->fixture, proxy->childIndex, input, &out)) return input.maxFraction;
      b2Vec2 point = (1.0f - out.fraction) * input.p1 + out.fraction * input.p2;
      return (*report)(proxy->fixture, point, out.normal, out.fraction);
    }
  };
  // No filtering happens on this path, so report has to call passes() itself before it relies on a
  // fixture having a collider.
  const b2BroadPhase& bp = world.GetContactManager().m_broadPhase;
  Wrapper w{&bp, &report};
  b2RayCastInput in;
  in.p1 = p1;
  in.p2 = p2;
  in.maxFraction = 1;
  bp.RayCast(&w, in);
}

// Puts the smaller serial first, so (7, 3) and (3, 7) name the same pair.
std::pair<uint64_t, uint64_t> pair_key(uint64_t a, uint64_t b) {
  return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

}  // namespace

// ---------------------------------------------------------------------------
// Box2D callbacks: they only record; nothing of the game runs inside the step.

class PhysicsWorld::Listener final : public b2ContactListener {
 public:
  explicit Listener(PhysicsWorld& w) : w_(w) {}
  void BeginContact(b2Contact* c) override { record(c, ContactPhase::Begin); }
  void EndContact(b2Contact* c) override { record(c, ContactPhase::End); }

  // Box2D also ends touching contacts when a fixture or body is destroyed, so this can run outside
  // a step. Those events wait in the same queues until the next after_fixed_step.
  void record(b2Contact* c, ContactPhase phase) {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    bool sensor = fa->IsSensor() || fb->IsSensor();
    if (sensor && phase != ContactPhase::Stay) w_.fixture_contact(fa, fb, phase == ContactPhase::Begin);
    if (!w_.contact_callbacks_.empty()) w_.contact_queue_.push_back(make_event(c, phase));
  }

  static ContactEvent make_event(b2Contact* c, ContactPhase phase) {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    ContactEvent e;
    e.phase = phase;
    if (FixtureTag* t = tag_of(fa)) {
      e.tag_a = *t;
      e.collider_a = t->collider;
    }
    if (FixtureTag* t = tag_of(fb)) {
      e.tag_b = *t;
      e.collider_b = t->collider;
    }
    e.fixture_a = fa;
    e.fixture_b = fb;
    e.body_a = fa->GetBody();
    e.body_b = fb->GetBody();
    e.is_trigger = fa->IsSensor() || fb->IsSensor();
    // An ended contact has no touching points left, so the event carries no geometry or velocity.
    if (phase == ContactPhase::End) return e;
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    e.point_count = c->GetManifold()->pointCount;
    e.normal = from_b2(wm.normal);
    for (int i = 0; i < e.point_count; ++i) {
      e.points[i] = from_b2(wm.points[i]);
      e.separations[i] = wm.separations[i];
    }
    // Sensor contacts have no manifold points; the middle between the two centres of mass stands
    // in as the place where the velocity is measured.
    b2Vec2 at = e.point_count > 0 ? wm.points[0]
                                  : 0.5f * (fa->GetBody()->GetWorldCenter() + fb->GetBody()->GetWorldCenter());
    // The velocity of body b as seen from body a, including the part that comes from their spin.
    e.relative_velocity = from_b2(fb->GetBody()->GetLinearVelocityFromWorldPoint(at) -
                                  fa->GetBody()->GetLinearVelocityFromWorldPoint(at));
    return e;
  }

 private:
  PhysicsWorld& w_;
};

class PhysicsWorld::Filter final : public b2ContactFilter {
 public:
  explicit Filter(PhysicsWorld& w) : w_(w) {}
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    Collider2D* a = collider_of(fa);
    Collider2D* b = collider_of(fb);
    // Uses the layer stored by refilter, not the node's present one, so contact filtering changes
    // at a defined moment.
    int la = a ? a->applied_layer_ : (tag_of(fa) ? tag_of(fa)->layer : -1);
    int lb = b ? b->applied_layer_ : (tag_of(fb) ? tag_of(fb)->layer : -1);
    // Example: a sits on layer 4 and repeats layer 2, b is on layer 1. If 2 collides with 1, the
    // original shape already makes that contact and this one is refused.
    if (repeats_for(a, lb) || repeats_for(b, la)) return false;
    if (a && b) {
      if (!w_.layers_collide(a->applied_layer_, b->applied_layer_)) return false;
      if (!w_.ignored_.empty() && w_.ignored_.count(pair_key(a->serial(), b->serial()))) return false;
    } else {
      // A kit's fixture carries its layer in its tag.
      if (la >= 0 && lb >= 0 && !w_.layers_collide(la, lb)) return false;
    }
    // Box2D's own category, mask and group bits still have the last word.
    return b2ContactFilter::ShouldCollide(fa, fb);
  }

 private:
  // The collider repeats shapes whose own layer already pairs with `other`.
  bool repeats_for(const Collider2D* c, int other) const {
    return c && c->repeats_layer_ >= 0 && other >= 0 && w_.layers_collide(c->repeats_layer_, other);
  }
  PhysicsWorld& w_;
};

class PhysicsWorld::Destruction final : public b2DestructionListener {
 public:
  explicit Destruction(PhysicsWorld& w) : w_(w) {}
  // Box2D calls this for joints that die with their body, not for an explicit DestroyJoint, which
  // is why SliderJoint2D::destroy_joint clears its own pointer.
  void SayGoodbye(b2Joint* joint) override { w_.joint_destroyed(joint); }
  void SayGoodbye(b2Fixture*) override {}

 private:
  PhysicsWorld& w_;
};

// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {
  const PhysicsSettings& s = PhysicsSettings::global();
  world_ = std::make_unique<b2World>(to_b2(s.gravity));
  velocity_iterations = s.velocity_iterations;
  position_iterations = s.position_iterations;
  collision_masks_ = s.collision_masks;
  listener_ = std::make_unique<Listener>(*this);
  filter_ = std::make_unique<Filter>(*this);
  destruction_ = std::make_unique<Destruction>(*this);
  world_->SetContactListener(listener_.get());
  world_->SetContactFilter(filter_.get());
  world_->SetDestructionListener(destruction_.get());
  b2BodyDef d;
  d.type = b2_staticBody;
  ground_ = world_->CreateBody(&d);
  // Joints to the world use a separate static body. A joint whose collideConnected is false turns
  // off contacts between its two bodies, so tying it to ground_ would make the moving body pass
  // through the static shapes placed there.
  anchor_ = world_->CreateBody(&d);
}

PhysicsWorld::~PhysicsWorld() {
  // The scene clears its objects before its systems; anything left is cut loose.
  for (Collider2D* c : colliders_) {
    // The fixtures are freed with the b2World, so the pointers are dropped without destroying them
    // one by one. With world_ null, a later disable does not reach into this object.
    c->fixtures_.clear();
    c->fixture_density_.clear();
    c->world_ = nullptr;
    c->body_ = nullptr;
  }
  for (RigidBody2D* b : bodies_) {
    b->body_ = nullptr;
    b->world_ = nullptr;
    b->freeze_joint_ = nullptr;
    b->colliders_.clear();
  }
  for (SliderJoint2D* j : sliders_) {
    j->joint_ = nullptr;
    j->world_ = nullptr;
  }
  world_->SetContactListener(nullptr);
  world_->SetDestructionListener(nullptr);
  world_->SetContactFilter(nullptr);
}

PhysicsWorld::ContactStats PhysicsWorld::contact_stats() const {
  ContactStats s;
  for (const b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
    // Box2D lists a contact as soon as two bounding boxes overlap, so contacts is at least as
    // large as touching.
    ++s.contacts;
    if (c->IsTouching()) ++s.touching;
  }
  for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++s.fixtures;
  return s;
}

Vec2 PhysicsWorld::gravity() const { return from_b2(world_->GetGravity()); }
void PhysicsWorld::set_gravity(Vec2 g) { world_->SetGravity(to_b2(g)); }

// Changes this world's table and not the global settings. Colliders on either layer are refiltered
// so that contacts they already have are judged by the new rule.
void PhysicsWorld::set_layers_collide(int a, int b, bool collide) {
  PhysicsSettings::set_pair(collision_masks_, a, b, collide);
  for (Collider2D* c : colliders_)
    if (c->applied_layer_ == a || c->applied_layer_ == b) refilter(*c);
}

// The pair is stored by serial, so the order of the arguments does not matter and the entry
// outlasts a rebuild of the shapes.
void PhysicsWorld::ignore_collision(Collider2D& a, Collider2D& b, bool ignore) {
  PairKey k = pair_key(a.serial(), b.serial());
  if (ignore)
    ignored_[k] = true;
  else
    ignored_.erase(k);
  // Box2D asks the filter only for new pairs: existing contacts must be looked at again.
  refilter(a);
  refilter(b);
}

bool PhysicsWorld::is_collision_ignored(const Collider2D& a, const Collider2D& b) const {
  return ignored_.count(pair_key(a.serial(), b.serial())) > 0;
}

void PhysicsWorld::refilter(Collider2D& c) {
  // The new layer must be stored before Refilter, because the filter reads applied_layer_ when
  // Box2D next examines the pairs.
  c.applied_layer_ = c.node().layer();
  for (b2Fixture* f : c.fixtures_) f->Refilter();
  // Box2D does not update a contact while neither body is awake and movable, so a newly allowed
  // contact with a sleeping body would go unnoticed.
  if (c.body_ && c.body_->body_ && c.body_->body_type_ != BodyType::Static) c.body_->body_->SetAwake(true);
}

// --- membership ---

void PhysicsWorld::add_body(RigidBody2D& body) {
  bodies_.push_back(&body);
  write_order_dirty_ = true;
}

void PhysicsWorld::remove_body(RigidBody2D& body) {
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &body), bodies_.end());
  write_order_.erase(std::remove(write_order_.begin(), write_order_.end(), &body), write_order_.end());
  // Exits are delivered first, while the body's colliders can still be found by serial. Destroying
  // the body then ends its sensor contacts once more, but those pairs come back unreported and are
  // discarded without a second exit.
  drop_trigger_pairs_of(body.colliders_);
  world_->DestroyBody(body.body_);  // its joints say goodbye through joint_destroyed
}

void PhysicsWorld::add_collider(Collider2D& c) {
  colliders_.push_back(&c);
  collider_serials_[c.serial()] = &c;
}

void PhysicsWorld::remove_collider(Collider2D& c) {
  // Has to precede the erase below: the exit looks up both colliders by serial, including the one
  // that is leaving.
  drop_trigger_pairs_of({&c});
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
  collider_serials_.erase(c.serial());
}

Collider2D* PhysicsWorld::collider_by_serial(uint64_t serial) const {
  auto it = collider_serials_.find(serial);
  return it == collider_serials_.end() ? nullptr : it->second;
}

void PhysicsWorld::add_slider(SliderJoint2D& j) { sliders_.push_back(&j); }
void PhysicsWorld::remove_slider(SliderJoint2D& j) {
  sliders_.erase(std::remove(sliders_.begin(), sliders_.end(), &j), sliders_.end());
}

void PhysicsWorld::joint_destroyed(b2Joint* joint) {
  for (SliderJoint2D* s : sliders_)
    if (s->joint_ == joint) s->joint_ = nullptr;
  for (RigidBody2D* b : bodies_)
    if (b->freeze_joint_ == joint) b->freeze_joint_ = nullptr;
  // Works on a copy, so a callback may add or remove callbacks. The joint is still alive during
  // these calls when Box2D reports it, and is freed right afterwards.
  auto callbacks = joint_callbacks_;
  for (auto& [id, cb] : callbacks) cb(joint);
}

// --- hooks ---

int PhysicsWorld::add_contact_callback(ContactCallback callback, bool want_stay) {
  // Contact callbacks, step hooks and joint callbacks draw from one counter, so an id belongs to a
  // single registration of one kind.
  int id = next_callback_id_++;
  contact_callbacks_.push_back({id, std::move(callback), want_stay});
  return id;
}
void PhysicsWorld::remove_contact_callback(int id) {
  std::erase_if(contact_callbacks_, [id](const ContactCallbackEntry& e) { return e.id == id; });
}
int PhysicsWorld::add_step_hooks(StepHook before, StepHook after) {
  int id = next_callback_id_++;
  step_hooks_.push_back({id, std::move(before), std::move(after)});
  return id;
}
void PhysicsWorld::remove_step_hooks(int id) {
  std::erase_if(step_hooks_, [id](const StepHookEntry& e) { return e.id == id; });
}
int PhysicsWorld::add_joint_destroyed_callback(std::function<void(b2Joint*)> callback) {
  int id = next_callback_id_++;
  joint_callbacks_.push_back({id, std::move(callback)});
  return id;
}
void PhysicsWorld::remove_joint_destroyed_callback(int id) {
  std::erase_if(joint_callbacks_, [id](const auto& e) { return e.first == id; });
}

// --- triggers ---

void PhysicsWorld::fixture_contact(b2Fixture* fa, b2Fixture* fb, bool begin) {
  Collider2D* a = collider_of(fa);
  Collider2D* b = collider_of(fb);
  // Triggers need a collider on both sides; kit fixtures without one are seen through contact
  // callbacks alone.
  if (!a || !b || a == b) return;
  PairKey k = pair_key(a->serial(), b->serial());
  TriggerPair& p = trigger_pairs_[k];
  if (begin) {
    ++p.touching;
  } else if (p.touching > 0) {
    --p.touching;
  }
  // Only the first fixture to touch and the last to part matter for the pair.
  if ((begin ? p.touching == 1 : p.touching == 0) && !p.queued) {
    p.queued = true;
    trigger_queue_.push_back(k);
  }
}

void PhysicsWorld::drop_trigger_pairs_of(const std::vector<Collider2D*>& leaving) {
  if (trigger_pairs_.empty() || leaving.empty()) return;
  // Keys are collected before any callback runs, because callbacks can change both the map and the
  // list of leaving colliders. Each key is looked up again for the same reason.
  std::vector<PairKey> keys;
  for (const auto& [k, p] : trigger_pairs_)
    for (Collider2D* c : leaving)
      if (k.first == c->serial() || k.second == c->serial()) {
        keys.push_back(k);
        break;
      }
  for (const PairKey& k : keys) {
    auto it = trigger_pairs_.find(k);
    if (it == trigger_pairs_.end()) continue;
    bool reported = it->second.reported;
    trigger_pairs_.erase(it);
    // The game was not told of an enter for this pair, so it gets no exit.
    if (!reported) continue;
    Collider2D* a = collider_by_serial(k.first);
    Collider2D* b = collider_by_serial(k.second);
    if (!a || !b) continue;
    Ref<Collider2D> rb(b);
    deliver_trigger(*a, *b, false);
    if (rb) deliver_trigger(*b, *a, false);
  }
}

void PhysicsWorld::deliver_trigger(Collider2D& self, Collider2D& other, bool enter) {
  Node& n = self.node();
  if (n.destroy_pending()) return;
  // Callbacks may add or remove components, so the receivers are gathered first and each is
  // checked again before its call.
  std::vector<Ref<Component>> targets;
  for (const auto& c : n.components()) targets.emplace_back(c.get());
  // A collider on a child node also informs the components on its body's node. When both are the
  // same node this is skipped, or they would be called twice.
  if (self.body_ && &self.body_->node() != &n && !self.body_->node().destroy_pending())
    for (const auto& c : self.body_->node().components()) targets.emplace_back(c.get());
  Ref<Collider2D> other_ref(&other);
  for (const Ref<Component>& t : targets) {
    Component* c = t.get();
    if (!c || c->destroy_pending() || !other_ref) continue;
    if (enter)
      c->on_trigger_enter(other);
    else
      c->on_trigger_exit(other);
  }
}

// --- stepping ---

void PhysicsWorld::fixed_step(float dt) {
  if (dt <= 0) return;
  last_dt_ = dt;
  // Colliders: layer changes, and shapes whose place relative to their body changed.
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider2D* c = colliders_[i];
    if (c->node().layer() != c->applied_layer_) refilter(*c);
    // A collider on its body's own node has no transforms in between that could change.
    if (c->body_ && &c->body_->node() == &c->node()) continue;
    if (c->compute_chain_key() == c->chain_key_) continue;
    // A moved node may have come under another body. attach() handles that; otherwise the shapes
    // are rebuilt on the same body.
    if (c->find_body() != c->body_)
      c->attach();
    else
      c->rebuild();
  }
  if (write_order_dirty_) {
    write_order_ = bodies_;
    // Lower depth_ comes first because moving a parent node carries its children along; a child
    // written before its parent would be displaced again. Equal depths keep the order of bodies_.
    std::stable_sort(write_order_.begin(), write_order_.end(),
                     [](const RigidBody2D* a, const RigidBody2D* b) { return a->depth_ < b->depth_; });
    write_order_dirty_ = false;
  }
  for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->pre_step(dt);
  // Sliders whose bodies were not ready get another try here, early enough for the joint to act in
  // this step.
  for (size_t i = 0; i < sliders_.size(); ++i)
    if (!sliders_[i]->joint_) sliders_[i]->create_joint();

  // The same copy serves before and after, so a hook removed during the step still gets its
  // matching after call.
  auto hooks = step_hooks_;
  for (auto& h : hooks)
    if (h.before) h.before(dt);

  // Box2D locks its world during Step, and bodies, fixtures and joints cannot be created or
  // destroyed then.
  stepping_ = true;
  world_->Step(dt, velocity_iterations, position_iterations);
  stepping_ = false;
  ++steps_;

  for (RigidBody2D* b : bodies_) b->post_step();
  for (RigidBody2D* b : write_order_)
    if (b->body_type_ != BodyType::Static && b->simulated_) b->write_back();
  // Keys are taken after the last write, since writing one node can move the bodies below it and
  // leave an earlier key out of date.
  for (RigidBody2D* b : bodies_) b->node_key_ = b->compute_node_key();

  queue_stay_events();
  for (auto& h : hooks)
    if (h.after) h.after(dt);
}

// Puts the nodes of bodies below moved back where their bodies are, parents first, so that they do
// not travel with it. The moved node itself is left alone.
void PhysicsWorld::keep_bodies_below(Node& moved) {
  for (RigidBody2D* b : write_order_) {
    if (!b->body_ || !b->node().is_descendant_of(&moved) || &b->node() == &moved) continue;
    // NaN compares unequal to everything, so the stored position cannot pass for unchanged.
    b->written_position_ = {std::nanf(""), 0};  // forces the write
    b->write_back();
  }
  for (RigidBody2D* b : bodies_) b->node_key_ = b->compute_node_key();
}

// Runs after the step, so a contact that began in it and still touches yields both a Begin and a
// Stay. The list is not walked unless some callback asked for stays.
void PhysicsWorld::queue_stay_events() {
  bool wanted = false;
  for (const auto& c : contact_callbacks_) wanted = wanted || c.want_stay;
  if (!wanted) return;
  for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext())
    if (c->IsTouching() && c->IsEnabled()) contact_queue_.push_back(Listener::make_event(c, ContactPhase::Stay));
}

void PhysicsWorld::after_fixed_step() {
  delivering_ = true;
  if (!contact_queue_.empty()) {
    // The queue is emptied before delivery: if a callback destroys a fixture, the resulting End
    // goes into the next batch. Callbacks are copied too, so one removed during delivery still
    // receives the rest of this batch.
    std::vector<ContactEvent> events = std::move(contact_queue_);
    contact_queue_.clear();
    auto callbacks = contact_callbacks_;
    for (const ContactEvent& e : events)
      for (const auto& cb : callbacks)
        if (e.phase != ContactPhase::Stay || cb.want_stay) cb.callback(e);
  }
  // Pairs queued by this step; what callbacks change now waits for the next step.
  std::vector<PairKey> keys = std::move(trigger_queue_);
  trigger_queue_.clear();
  for (const PairKey& k : keys) {
    // An earlier callback may have removed the pair, so the key is looked up again.
    auto it = trigger_pairs_.find(k);
    if (it == trigger_pairs_.end()) continue;
    TriggerPair& p = it->second;
    p.queued = false;
    bool enter;
    if (p.touching > 0 && !p.reported) {
      p.reported = true;
      enter = true;
    } else if (p.touching == 0) {
      // Read before the erase, which invalidates p. A pair that touched and parted before delivery
      // was not reported and is dropped silently.
      bool reported = p.reported;
      trigger_pairs_.erase(it);
      if (!reported) continue;
      enter = false;
    } else {
      // Still touching and already reported: the pair parted and met again before delivery, as
      // when a rebuild replaces the shapes. The game sees neither an exit nor a new enter.
      continue;
    }
    Collider2D* a = collider_by_serial(k.first);
    Collider2D* b = collider_by_serial(k.second);
    if (!a || !b) continue;
    Ref<Collider2D> rb(b);
    deliver_trigger(*a, *b, enter);
    if (rb) deliver_trigger(*b, *a, enter);
  }
  delivering_ = false;
}

// --- queries ---

bool PhysicsWorld::passes(const b2Fixture* f, uint32_t layer_mask) const {
  Collider2D* c = collider_of(f);
  if (!c) return false;
  if (!queries_hit_triggers && f->IsSensor()) return false;
  int layer = c->node().layer();
  // The bounds come before the shift. Layer 3 passes when bit 3 is set, as in mask 8.
  return layer >= 0 && layer < Layers::kCount && ((layer_mask >> layer) & 1u);
}

template <class Visit>
void PhysicsWorld::query_fixtures(Vec2 lower, Vec2 upper, uint32_t layer_mask, Visit&& visit) const {
  struct Callback final : b2QueryCallback {
    const PhysicsWorld* w;
    uint32_t mask;
    Visit* visit;
    // Returning true continues the search, so a rejected fixture does not end it.
    bool ReportFixture(b2Fixture* f) override { return !w->passes(f, mask) || (*visit)(f); }
  } cb;
  cb.w = this;
  cb.mask = layer_mask;
  cb.visit = &visit;
  b2AABB box;
  box.lowerBound = to_b2(lower);
  box.upperBound = to_b2(upper);
  // Box2D compares enlarged bounding boxes, so visitors can receive fixtures outside the box and
  // must test the shape themselves. A shape with several children may be reported more than once.
  world_->QueryAABB(&cb, box);
}

namespace {

// Distance from a point to a fixture's shape (child), negative inside a circle, 0 inside
// other shapes; closest is the nearest point of the shape's surface.
float point_gap(const b2Fixture* f, int child, Vec2 p, Vec2* closest) {
  const b2Shape* shape = f->GetShape();
  float core = detail::outline_radius(shape);
  // Handled apart because b2Distance gives just 0 for overlapping shapes, with no useful nearest
  // surface point.
  if (shape->GetType() == b2Shape::e_polygon && f->TestPoint(to_b2(p))) {
    *closest = p;  // inside the polygon (or the core of a rounded one)
    return -core;
  }
  b2CircleShape point;
  point.m_radius = 0;
  point.m_p.SetZero();
  b2DistanceInput in;
  in.proxyA.Set(&point, 0);
  in.proxyB.Set(shape, child);
  in.transformA.Set(to_b2(p), 0);
  in.transformB = f->GetBody()->GetTransform();
  // Distance is measured to the bare core and the rounding is subtracted once below, which leaves
  // Box2D's skin out. With core 0.5, a point 2 away has gap 1.5; a point 0.2 away has gap -0.3 and
  // is its own closest point.
  in.useRadii = false;
  b2SimplexCache cache;
  // b2Distance reads the cache as a starting guess; count 0 marks it as empty.
  cache.count = 0;
  b2DistanceOutput out;
  b2Distance(&out, &cache, &in);
  Vec2 on = from_b2(out.pointB);
  if (core > 0) on = out.distance > core ? on + (p - on).normalized() * core : p;
  *closest = on;
  return out.distance - core;
}

// A circle that merely reaches the surface does not count: gap 0.5 with radius 0.5 is false. For
// radius 0 the second test accepts points on or inside the shape.
bool touches(float gap, float radius) { return gap < radius || (radius <= 0 && gap <= 0); }

}  // namespace

RaycastHit2D PhysicsWorld::ray_cast(Vec2 origin, Vec2 direction, float distance, uint32_t mask) const {
  Vec2 d = direction.normalized();
  // A negative distance becomes 0, leaving just the test at the origin.
  float len = std::isinf(distance) ? kLongestCast : std::max(distance, 0.0f);
  RaycastHit2D hit;
  // A ray that starts inside a collider hits it at once (Box2D would skip it).
  uint64_t best = UINT64_MAX;
  query_fixtures(origin, origin, mask, [&](b2Fixture* f) {
    Collider2D* c = collider_of(f);
    if (c->serial() < best && fixture_contains(f, to_b2(origin))) {
      best = c->serial();
      hit.collider = c;
    }
    return true;
  });
  if (hit.collider) {
    hit.point = hit.centroid = origin;
    hit.normal = -d;
    return hit;
  }
  // Box2D's tree cast requires a ray of non-zero length.
  if (len <= 0 || d == Vec2{}) return hit;

  // Real fractions end at 1, so the first hit beats 2 and hit.collider is set before the tie test
  // reads it.
  float best_fraction = 2;
  Vec2 end = origin + d * len;
  tree_ray_cast(*world_, to_b2(origin), to_b2(end), [&](b2Fixture* f, b2Vec2 p, b2Vec2 n, float fraction) {
    // A negative result makes Box2D go on without shortening the ray, so filtered fixtures do not
    // hide what lies behind them.
    if (!passes(f, mask)) return -1.0f;
    Collider2D* c = collider_of(f);
    if (fraction < best_fraction || (fraction == best_fraction && c->serial() < hit.collider->serial())) {
      best_fraction = fraction;
      hit.collider = c;
      hit.point = from_b2(p);
      hit.normal = from_b2(n);
      hit.fraction = fraction;
    }
    // Clips the ray here, so fixtures farther away are no longer examined.
    return fraction;
  });
  if (hit.collider) {
    hit.distance = hit.fraction * len;
    hit.centroid = hit.point;
  }
  return hit;
}

std::vector<RaycastHit2D> PhysicsWorld::ray_cast_all(Vec2 origin, Vec2 direction, float distance,
                                                      uint32_t mask) const {
  Vec2 d = direction.normalized();
  float len = std::isinf(distance) ? kLongestCast : std::max(distance, 0.0f);
  // Holds one hit per collider, the nearest, whatever its number of shapes. The serial key also
  // gives the starting order for the stable sort, so equal distances come out by serial.
  std::map<uint64_t, RaycastHit2D> by_collider;
  query_fixtures(origin, origin, mask, [&](b2Fixture* f) {
    if (fixture_contains(f, to_b2(origin))) {
      RaycastHit2D h;
      h.collider = collider_of(f);
      h.point = h.centroid = origin;
      h.normal = -d;
      by_collider[h.collider->serial()] = h;
    }
    return true;
  });
  if (len > 0 && d != Vec2{}) {
    tree_ray_cast(*world_, to_b2(origin), to_b2(origin + d * len), [&](b2Fixture* f, b2Vec2 p, b2Vec2 n, float fraction) {
      if (!passes(f, mask)) return -1.0f;
      Collider2D* c = collider_of(f);
      auto it = by_collider.find(c->serial());
      if (it == by_collider.end() || fraction * len < it->second.distance) {
        RaycastHit2D h;
        h.collider = c;
        h.point = h.centroid = from_b2(p);
        h.normal = from_b2(n);
        h.fraction = fraction;
        h.distance = fraction * len;
        by_collider[c->serial()] = h;
      }
      // Keeps the full ray, because hits farther along are wanted as well.
      return 1.0f;
    });
  }
  std::vector<RaycastHit2D> hits;
  for (auto& [serial, h] : by_collider) hits.push_back(h);
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
  return hits;
}

// Passes the unnormalised difference, since ray_cast normalises it. Equal end points still find a
// collider that contains the point.
RaycastHit2D PhysicsWorld::line_cast(Vec2 start, Vec2 end, uint32_t mask) const {
  Vec2 d = end - start;
  return ray_cast(start, d, d.length(), mask);
}

RaycastHit2D PhysicsWorld::circle_cast(Vec2 origin, float radius, Vec2 direction, float distance,
                                       uint32_t mask) const {
  Vec2 d = direction.normalized();
  float len = std::isinf(distance) ? kLongestCast : std::max(distance, 0.0f);
  // Without a direction the cast becomes a pure overlap test, which is how overlap_circle uses it.
  if (d == Vec2{}) len = 0;
  radius = std::max(radius, 0.0f);
  RaycastHit2D hit;

  // Touching where it starts: a hit at distance 0 (the deepest one first).
  float best_gap = 0;
  Vec2 r{radius, radius};
  query_fixtures(origin - r, origin + r, mask, [&](b2Fixture* f) {
    Collider2D* c = collider_of(f);
    for (int child = 0; child < f->GetShape()->GetChildCount(); ++child) {
      Vec2 closest;
      float gap = point_gap(f, child, origin, &closest);
      if (!touches(gap, radius)) continue;
      // The first touching shape is taken regardless of best_gap; after that a smaller gap means
      // deeper overlap and wins.
      if (!hit.collider || gap < best_gap || (gap == best_gap && c->serial() < hit.collider->serial())) {
        best_gap = gap;
        hit.collider = c;
        hit.point = closest;
        Vec2 n = (origin - closest).normalized();
        // A centre inside the shape is its own closest point and gives no direction, so the normal
        // opposes the motion instead.
        hit.normal = n == Vec2{} ? -d : n;
      }
    }
    return true;
  });
  if (hit.collider) {
    hit.centroid = origin;
    return hit;
  }
  if (len <= 0) return hit;

  Vec2 end = origin + d * len;
  // Bounds the whole sweep: from (0, 0) to (4, 0) with radius 1 the box is (-1, -1) to (5, 1).
  Vec2 lower{std::min(origin.x, end.x) - radius, std::min(origin.y, end.y) - radius};
  Vec2 upper{std::max(origin.x, end.x) + radius, std::max(origin.y, end.y) + radius};
  b2CircleShape circle;
  circle.m_radius = radius;
  circle.m_p.SetZero();
  float best = 2;
  query_fixtures(lower, upper, mask, [&](b2Fixture* f) {
    Collider2D* c = collider_of(f);
    const b2Shape* shape = f->GetShape();
    for (int child = 0; child < shape->GetChildCount(); ++child) {
      b2ShapeCastInput in;
      in.proxyA.Set(shape, child);
      // Box2D's cast stops one skin early for round shapes: give it the skin back.
      if (detail::outline_radius(shape) > b2_polygonRadius) in.proxyA.m_radius += b2_polygonRadius;
      in.proxyB.Set(&circle, 0);
      in.transformA = f->GetBody()->GetTransform();
      in.transformB.Set(to_b2(origin), 0);
      // The shape stands still and the circle moves the full length, so lambda is the fraction of
      // len: 0.3 of 10 gives distance 3.
      in.translationB = to_b2(d * len);
      b2ShapeCastOutput out;
      if (!b2ShapeCast(&out, &in)) continue;
      if (out.lambda < best || (out.lambda == best && c->serial() < hit.collider->serial())) {
        best = out.lambda;
        hit.collider = c;
        hit.point = from_b2(out.point);
        hit.normal = from_b2(out.normal);
        hit.fraction = out.lambda;
      }
    }
    return true;
  });
  if (hit.collider) {
    hit.distance = hit.fraction * len;
    // The circle's centre at the moment of contact, whereas point lies on the surface that was
    // hit.
    hit.centroid = origin + d * hit.distance;
  }
  return hit;
}

Collider2D* PhysicsWorld::overlap_point(Vec2 point, uint32_t mask) const {
  Collider2D* found = nullptr;
  query_fixtures(point, point, mask, [&](b2Fixture* f) {
    Collider2D* c = collider_of(f);
    // Serials are compared first to spare the exact test for colliders that could not win.
    if ((!found || c->serial() < found->serial()) && fixture_contains(f, to_b2(point))) found = c;
    return true;
  });
  return found;
}

Collider2D* PhysicsWorld::overlap_circle(Vec2 center, float radius, uint32_t mask) const {
  // Returns the most deeply overlapped collider, not the one with the lowest serial; the serial
  // decides equal depths.
  RaycastHit2D h = circle_cast(center, radius, {}, 0, mask);
  return h.collider;
}

std::vector<Collider2D*> PhysicsWorld::overlap_circle_all(Vec2 center, float radius, uint32_t mask) const {
  std::map<uint64_t, Collider2D*> found;
  Vec2 r{radius, radius};
  query_fixtures(center - r, center + r, mask, [&](b2Fixture* f) {
    Collider2D* c = collider_of(f);
    // Another shape of this collider already counted, so the distance test is skipped.
    if (found.count(c->serial())) return true;
    for (int child = 0; child < f->GetShape()->GetChildCount(); ++child) {
      Vec2 closest;
      if (touches(point_gap(f, child, center, &closest), radius)) {
        found[c->serial()] = c;
        break;
      }
    }
    return true;
  });
  std::vector<Collider2D*> out;
  // The map is ordered by serial, so the result follows creation order.
  for (auto& [s, c] : found) out.push_back(c);
  return out;
}

}  // namespace mnau::platform
