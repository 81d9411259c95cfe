#pragma once
// PhysicsWorld: the Box2D world of one scene (scene.system<PhysicsWorld>()), made when
// the first body or collider of the scene becomes active.
//
// One fixed step: sync bodies whose nodes game code moved, run the before-step hooks,
// step Box2D, hold frozen axes exactly, write body poses to nodes, run the after-step
// hooks. Then, in after_fixed_step(), the queued contact callbacks and the trigger
// enter/leave calls are delivered - nothing runs inside Box2D's step.
//
// Triggers: enter and leave come once per pair of colliders, however many shapes each
// has, to every component of both colliders' nodes (and of each collider's body node
// when that is another node), whether those components are enabled or not. A pair that
// stops existing because a collider is disabled or destroyed, or its body leaves the
// simulation, gets its leave call at that moment. Box2D notes: a trigger pair needs a
// dynamic body on one side; a sleeping body gets no leave until something wakes it.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/queries.h"

class b2World;
class b2Body;
class b2Fixture;
class b2Joint;

namespace mnau::platform {

class RigidBody2D;
class SliderJoint2D;

enum class ContactPhase { Begin, Stay, End };

// A contact between two fixtures, as queued during the step.
struct ContactEvent {
  ContactPhase phase = ContactPhase::Begin;
  Ref<Collider2D> collider_a, collider_b;  // empty: not a collider's fixture, or gone since
  FixtureTag tag_a, tag_b;                 // copies of the fixtures' tags (collider may dangle: use the Refs)
  // Identity only: compare, do not dereference (the fixture may be gone by delivery).
  const b2Fixture* fixture_a = nullptr;
  const b2Fixture* fixture_b = nullptr;
  const b2Body* body_a = nullptr;
  const b2Body* body_b = nullptr;
  bool is_trigger = false;  // one side is a sensor
  // Begin and Stay: the world manifold at the time (End: none).
  Vec2 normal{};  // from A towards B
  int point_count = 0;
  Vec2 points[2]{};
  float separations[2]{};
  // Velocity of B's material point minus A's at the first point (or the midpoint of the
  // bodies' centres without points), before the solver acted in that step.
  Vec2 relative_velocity{};
};

using ContactCallback = std::function<void(const ContactEvent&)>;
using StepHook = std::function<void(float dt)>;

class PhysicsWorld final : public SceneSystem {
 public:
  static constexpr int kOrder = 100;

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  int order() const override { return kOrder; }
  void fixed_step(float dt) override;
  void after_fixed_step() override;

  // The world of the scene, or nullptr when none has been made yet.
  static PhysicsWorld* of(Scene& scene) { return scene.find_system<PhysicsWorld>(); }

  Scene& scene() const { return scene_; }
  b2World& b2world() const { return *world_; }
  // The static body that holds colliders without a RigidBody2D (at the origin, no turn).
  b2Body* ground_body() const { return ground_; }

  Vec2 gravity() const;
  void set_gravity(Vec2 g);
  // Box2D's contacts (pairs of fixtures whose boxes overlap) and how many of them touch.
  struct ContactStats {
    int contacts = 0;
    int touching = 0;
    int fixtures = 0;
  };
  ContactStats contact_stats() const;
  int velocity_iterations = 8;
  int position_iterations = 3;
  bool queries_hit_triggers = true;

  // Per-world copy of the layer matrix (from PhysicsSettings::global() at creation).
  bool layers_collide(int a, int b) const { return (collision_masks_.at(size_t(a)) >> b) & 1u; }
  void set_layers_collide(int a, int b, bool collide);

  void ignore_collision(Collider2D& a, Collider2D& b, bool ignore = true);
  bool is_collision_ignored(const Collider2D& a, const Collider2D& b) const;

  // --- queries (see queries.h) ---
  RaycastHit2D ray_cast(Vec2 origin, Vec2 direction, float distance = kInfiniteDistance,
                        uint32_t layer_mask = kDefaultRaycastLayers) const;
  std::vector<RaycastHit2D> ray_cast_all(Vec2 origin, Vec2 direction, float distance = kInfiniteDistance,
                                         uint32_t layer_mask = kDefaultRaycastLayers) const;
  RaycastHit2D circle_cast(Vec2 origin, float radius, Vec2 direction, float distance = kInfiniteDistance,
                           uint32_t layer_mask = kDefaultRaycastLayers) const;
  RaycastHit2D line_cast(Vec2 start, Vec2 end, uint32_t layer_mask = kDefaultRaycastLayers) const;
  Collider2D* overlap_point(Vec2 point, uint32_t layer_mask = kAllLayers) const;
  Collider2D* overlap_circle(Vec2 center, float radius, uint32_t layer_mask = kAllLayers) const;
  std::vector<Collider2D*> overlap_circle_all(Vec2 center, float radius, uint32_t layer_mask = kAllLayers) const;

  // --- hooks for kits built on the world ---
  // Contact callbacks: every fixture contact (colliders' and kits' own fixtures, triggers
  // included), queued during the step and delivered in after_fixed_step() before the
  // trigger calls, in the order Box2D reported them. Stay events (one per touching
  // contact per step, in the world's contact order) only to callbacks that ask for them.
  int add_contact_callback(ContactCallback callback, bool want_stay = false);
  void remove_contact_callback(int id);
  // Run inside fixed_step, right before / after b2World::Step (after: poses already
  // written to nodes). For kits' own forces and write-backs; no game code in them.
  int add_step_hooks(StepHook before, StepHook after);
  void remove_step_hooks(int id);
  // Box2D destroys joints with their bodies; kits whose joints may go that way hear of it.
  int add_joint_destroyed_callback(std::function<void(b2Joint*)> callback);
  void remove_joint_destroyed_callback(int id);

  // After a kit has moved a node by hand within the step (say, a soft body's node to
  // its ring), puts the bodies below that node back on their own poses so the move does
  // not teleport them at the next step. The node's own body, if any, is left to follow.
  void keep_bodies_below(Node& moved);

  // Everything attached now, in creation order.
  const std::vector<RigidBody2D*>& bodies() const { return bodies_; }
  const std::vector<Collider2D*>& colliders() const { return colliders_; }
  uint64_t steps() const { return steps_; }

 private:
  friend class Collider2D;
  friend class RigidBody2D;
  friend class SliderJoint2D;
  class Listener;
  class Filter;
  class Destruction;
  struct TriggerPair {
    int touching = 0;       // fixture contacts now touching
    bool reported = false;  // enter delivered, leave not yet
    bool queued = false;
  };
  using PairKey = std::pair<uint64_t, uint64_t>;  // collider serials, low first

  void add_body(RigidBody2D& body);
  void remove_body(RigidBody2D& body);
  void add_collider(Collider2D& collider);
  void remove_collider(Collider2D& collider);
  void fixture_contact(b2Fixture* a, b2Fixture* b, bool begin);
  void drop_trigger_pairs_of(const std::vector<Collider2D*>& leaving);
  void deliver_trigger(Collider2D& self, Collider2D& other, bool enter);
  Collider2D* collider_by_serial(uint64_t serial) const;
  void add_slider(SliderJoint2D& joint);
  void remove_slider(SliderJoint2D& joint);
  void joint_destroyed(b2Joint* joint);
  void refilter(Collider2D& collider);
  void queue_stay_events();
  template <class Visit>
  void query_fixtures(Vec2 lower, Vec2 upper, uint32_t layer_mask, Visit&& visit) const;
  bool passes(const b2Fixture* f, uint32_t layer_mask) const;

  Scene& scene_;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<Filter> filter_;
  std::unique_ptr<Destruction> destruction_;
  b2Body* ground_ = nullptr;
  b2Body* anchor_ = nullptr;  // static, shapeless: frozen axes are jointed to it
  std::array<uint32_t, Layers::kCount> collision_masks_{};
  std::vector<RigidBody2D*> bodies_;
  std::vector<RigidBody2D*> write_order_;  // parents before children
  bool write_order_dirty_ = false;
  std::vector<SliderJoint2D*> sliders_;
  std::vector<Collider2D*> colliders_;
  std::map<uint64_t, Collider2D*> collider_serials_;
  std::map<PairKey, bool> ignored_;  // value unused; ordered for determinism
  std::map<PairKey, TriggerPair> trigger_pairs_;
  std::vector<PairKey> trigger_queue_;
  std::vector<ContactEvent> contact_queue_;
  struct ContactCallbackEntry {
    int id;
    ContactCallback callback;
    bool want_stay;
  };
  std::vector<ContactCallbackEntry> contact_callbacks_;
  struct StepHookEntry {
    int id;
    StepHook before, after;
  };
  std::vector<StepHookEntry> step_hooks_;
  std::vector<std::pair<int, std::function<void(b2Joint*)>>> joint_callbacks_;
  int next_callback_id_ = 1;
  uint64_t next_serial_ = 1;
  uint64_t steps_ = 0;
  float last_dt_ = 1.0f / 60.0f;
  bool stepping_ = false;
  bool delivering_ = false;
};

// Registers every physics component type for content.
void register_physics_components();

}  // namespace mnau::platform
