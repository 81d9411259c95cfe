#pragma once
// SoftBody: a ring of point masses (small circle bodies in the scene's Box2D world) held
// by springs, pulled towards its rest shape by shape matching and kept from going flat
// by an area pressure, with an optional center body tied to every point by spokes that
// can neither collapse nor stretch far, so the ring cannot turn inside out.
//
// The node follows the ring: after every physics step it is placed on the ring's
// centroid and best-fit rotation, so child sprites ride along and the node's rotation is
// the body's tilt. A RigidBody2D on the same node is carried the same way (its colliders
// - typically the body's trigger - move with the ring and see what the ring touches);
// keep colliders there triggers. Moving the node from game code moves the whole ring.
// A kinematic soft body is the other way round: its points follow the node.
//
// Point masses never collide with each other (one collision group per body) and use the
// node's layer against the layer matrix like any collider. Point contacts are reported
// after the step to the node's components as on_collision(const SoftBodyCollision&).
//
// Tuning that is known to be stable at 60 steps per second: 12-24 points, springs at
// 4-8 Hz with damping ratio 0.3-0.7, spokes at 2-4 Hz limited to 0.7-1.15 of their rest
// length, shape matching 20-60 per s^2. Springs are never applied stiffer than a
// quarter of the step rate allows.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/softbody/shape_matching.h"

class b2Body;
class b2Joint;

namespace mnau::platform {

class SoftBody;
class SoftBodySystem;
class RigidBody2D;

// A copy of one point mass; change it and write it back with SoftBody::set_point_mass.
struct PointMass {
  Vec2 position{};  // world
  Vec2 velocity{};  // world, units per second
  float mass = 1;
  // Scales how hard shape matching pulls this point to its place in the rest shape.
  float shape_matching_multiplier = 1;
};

// A copy of one spring; write stiffness and damping back with SoftBody::set_spring.
struct SoftBodySpring {
  static constexpr int kCenter = -1;
  int a = 0, b = 0;        // point indices, kCenter for the center body
  float rest_length = 0;   // world units
  float stiffness = 0;     // N/m
  float damping = 0;       // N s/m
  // Hard limits (spokes); 0 and infinity for free springs.
  float min_length = 0, max_length = std::numeric_limits<float>::infinity();
  bool is_spoke() const { return a == kCenter || b == kCenter; }
};

// One side of a soft-body joint: one point mass, the two point masses of an edge, or a
// point of an object (on its rigid body, or fixed in the world when it has none).
struct SoftBodyAnchor {
  Ref<Node> object;
  Ref<SoftBody> body;  // set for point-mass anchors
  int point0 = -1, point1 = -1;
  Vec2 local_point{};  // object anchors: in the object's space

  static SoftBodyAnchor at_point(SoftBody& body, int index);
  static SoftBodyAnchor at_edge(SoftBody& body, int index0, int index1);
  static SoftBodyAnchor at_local_point(Node& object, Vec2 local_point);
  bool on_soft_body() const { return body.get() != nullptr; }
  bool is_edge() const { return point1 >= 0; }
  // Anchored at exactly this one point mass / exactly these two (either order).
  bool anchored_at(int index) const { return on_soft_body() && point1 < 0 && point0 == index; }
  bool anchored_at_edge(int i0, int i1) const {
    return on_soft_body() && point1 >= 0 && ((point0 == i0 && point1 == i1) || (point0 == i1 && point1 == i0));
  }
};

// A joint between two anchors, owned by the soft body it was added to. It holds its
// anchors at the distance they had when it was made (rigid rods from every body of one
// side to every body of the other). A breakable joint breaks after the first step in
// which it had to hold one of its bodies back harder than the break velocity: the pull
// impulse of its rods on that body divided by the body's mass, which is the speed at
// which the body would have left had the joint let go. A body that rests or hangs on a
// joint keeps it; one that is pushed or pulled away, or thrown off by a push, loses it.
// A joint also ends when a body it holds goes away.
class SoftBodyJoint {
 public:
  const SoftBodyAnchor& a() const { return a_; }
  const SoftBodyAnchor& b() const { return b_; }
  bool breakable() const { return breakable_; }
  float break_velocity() const { return break_velocity_; }
  void set_breakable(bool breakable, float break_velocity);
  bool destroyed() const { return destroyed_; }
  // The load of the last step as a speed (what the break test reads; 0 when the joint
  // pulled nothing).
  float last_load() const { return last_load_; }
  void destroy();

 private:
  friend class SoftBody;
  friend class SoftBodySystem;
  // The pull of one rod in the last step: the impulse with which it pulled its body A
  // towards B (B got the opposite).
  struct RodPull {
    b2Joint* rod;
    Vec2 impulse;
  };
  // The impulse with which this joint's rods held `body` in the last step; the rods that
  // pulled are added to pulls.
  Vec2 pull_on(const SoftBody& body, float dt, std::vector<RodPull>& pulls) const;
  SoftBodyAnchor a_, b_;
  bool breakable_ = false;
  float break_velocity_ = std::numeric_limits<float>::infinity();
  bool destroyed_ = false;
  float last_load_ = 0;
  std::vector<b2Joint*> parts_;
  SoftBody* owner_ = nullptr;
  PhysicsWorld* world_ = nullptr;
};

// One touch of a point mass of soft body A on something B.
struct SoftBodyContact {
  Ref<Node> object_a, object_b;
  Ref<SoftBody> body_a, body_b;  // body_b empty when B is an ordinary collider
  Ref<Collider2D> collider_b;    // B's collider when B is not a soft body
  int point_a = -1;              // touching point mass of body A
  int edge_b0 = -1, edge_b1 = -1;  // the two point masses of B's touched edge (ring order)
  Vec2 point{};                  // hit point, world
  Vec2 normal{};                 // from A towards B
  Vec2 relative_velocity{};      // B's material point minus A's, before the step's solver
};

// The contacts of one step that involve `body`, delivered after the step. Between two
// soft bodies each touch comes once from either side (A and B swapped), to both.
struct SoftBodyCollision {
  Ref<SoftBody> body;
  std::vector<SoftBodyContact> contacts;
};

enum class SoftBodyShape { Circle, Polygon };

// Triangulated look of the deformed body in the node's space: vertex 0 is the center,
// 1..n the outline (point masses pushed out by their radius), a fan of triangles; uvs
// map the rest shape's bounding square onto 0..1.
struct SoftBodyMesh {
  std::vector<Vec2> positions;
  std::vector<Vec2> uvs;
  std::vector<int> indices;
};

class SoftBody final : public Component {
  MNAU_COMPONENT(SoftBody)
 public:
  // Fields: "shape" ("circle" | "polygon"), "point_count", "radius", "polygon",
  // "point_radius", "point_mass", "spring_frequency", "spring_damping_ratio",
  // "interior_springs", "shape_matching", "shape_matching_damping", "pressure",
  // "center" (make an own center body), "center_body" (path of an object with a
  // RigidBody2D to use as the center instead), "center_mass", "spoke_frequency",
  // "spoke_damping_ratio", "spoke_min", "spoke_max", "friction", "bounciness",
  // "linear_drag", "gravity_scale", "bullet", "kinematic".
  static void describe(FieldTable<SoftBody>& t);
  ~SoftBody() override;
  void on_loaded(LoadContext& ctx) override;

  // --- settings read when the ring is built (on enable) ---
  SoftBodyShape shape = SoftBodyShape::Circle;
  int point_count = 16;
  float radius = 0.5f;         // circle rest shape, node units
  // Polygon rest shape (node units): its corners are points, the other points share its
  // edges by length.
  std::vector<Vec2> polygon;
  float point_radius = 0.08f;
  float point_mass = 1.0f;
  float spring_frequency = 6.0f;  // Hz, edge and interior springs
  float spring_damping_ratio = 0.5f;
  bool interior_springs = true;  // springs to the second neighbour, against folding
  // --- read every step ---
  float shape_matching = 30.0f;         // pull per unit distance and mass, 1/s^2
  float shape_matching_damping = 0.3f;  // ratio of critical, against the rigid motion
  float pressure = 40.0f;               // m/s^2 of outward push per unit of area lost
  // --- center ---
  bool center = true;
  Ref<RigidBody2D> center_body;
  float center_mass = 0.5f;
  float spoke_frequency = 3.0f;
  float spoke_damping_ratio = 0.5f;
  float spoke_min = 0.7f, spoke_max = 1.15f;
  // --- point bodies ---
  float friction = 0.6f;
  float bounciness = 0.0f;
  float linear_drag = 0.0f;
  float gravity_scale = 1.0f;
  bool bullet = false;

  // --- state ---
  // The ring exists (the component is enabled on an active node of a live scene).
  bool built() const { return !points_.empty(); }
  int point_count_built() const { return static_cast<int>(points_.size()); }

  PointMass point_mass_at(int index) const;
  // Writes mass, multiplier, position and velocity back to the point.
  void set_point_mass(int index, const PointMass& point);

  int spring_count() const { return static_cast<int>(springs_.size()); }
  SoftBodySpring spring(int index) const;
  // Applies stiffness and damping (the rest are read-only).
  void set_spring(int index, const SoftBodySpring& spring);

  bool is_kinematic() const { return kinematic_; }
  // Kinematic: the points follow the node and nothing pushes them.
  void set_kinematic(bool kinematic);

  // Mass-weighted average velocity of the points.
  Vec2 velocity() const;
  // Gives every point (and the center) this velocity.
  void set_linear_velocity(Vec2 v);
  // A world-space force through this step, spread so the body accelerates as one.
  void add_force(Vec2 force);
  // A torque (N m, counter-clockwise positive) through this step, as tangential forces.
  void add_torque(float torque);

  // Ring pose from the last step (or the build).
  Vec2 centroid() const { return fit_.centroid; }
  float rotation() const { return fit_.angle * kRad2Deg; }
  float area() const;       // current, world units^2
  float rest_area() const;  // of the rest shape at the node's scale
  float total_mass() const;

  // --- joints ---
  // Makes a joint between two anchors holding their present distance; returns it
  // destroyed at once when an anchor cannot be resolved (a side without bodies).
  std::shared_ptr<SoftBodyJoint> add_joint(const SoftBodyAnchor& a, const SoftBodyAnchor& b,
                                           float break_velocity = std::numeric_limits<float>::infinity());
  // Live joints in the order they were made.
  const std::vector<std::shared_ptr<SoftBodyJoint>>& joints() const { return joints_; }

  // --- look ---
  // Point positions in the node's space, ring order.
  void outline(std::vector<Vec2>& out) const;
  void build_mesh(SoftBodyMesh& out) const;
  // Rest points in node units, ring order (what the uvs are made from).
  const std::vector<Vec2>& rest_shape() const { return rest_local_; }

  // --- for kits and tests ---
  b2Body* point_body(int index) const;
  b2Body* center_b2body() const;
  // Builds the rest shape from the settings (node units, counter-clockwise).
  std::vector<Vec2> make_rest_shape() const;

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend class SoftBodySystem;
  friend class SoftBodyJoint;
  struct Point {
    b2Body* body = nullptr;
    float mass = 1;
    float multiplier = 1;
  };
  struct Spring {
    SoftBodySpring s;
    b2Joint* joint = nullptr;
  };

  void build();
  void teardown();
  void make_spring(int a, int b, float frequency, float ratio, bool spoke);
  void apply_spring(Spring& sp);
  void connect_external_center();
  void refresh_rest();
  void before_step(float dt);
  // Shape matching and area pressure for this step, given the ring's mass and rigid
  // motion (velocity, angular velocity in rad/s) that the damping leaves alone.
  void apply_shape_forces(float dt, float total, Vec2 vc, float omega);
  void after_step(float dt);
  void follow_node(float dt);
  void move_with_node();
  void place_node();
  void check_joints(float dt);
  void forget_joint(b2Joint* joint);
  void set_body_kinematic(b2Body* body, bool kinematic, float mass);
  RigidBody2D* follower() const;
  Vec2 world_scale() const;
  float point_radius_scaled() const;
  void gather();

  bool kinematic_ = false;
  std::vector<Point> points_;
  std::vector<Spring> springs_;
  b2Body* own_center_ = nullptr;
  b2Body* spoked_center_ = nullptr;  // the center the spokes are on
  PhysicsWorld* world_ = nullptr;
  SoftBodySystem* system_ = nullptr;
  int group_ = 0;
  int applied_layer_ = 0;
  std::vector<FixtureTag> tags_;    // one per point, addresses fixed after the build
  std::vector<float> spoke_lengths_;  // to an external center, kept across reconnects
  std::vector<Vec2> rest_local_;    // node units
  std::vector<Vec2> rest_scaled_;   // at the build scale, node axes
  std::vector<Vec2> rest_offsets_;  // scaled, about the weighted centroid
  Vec2 origin_offset_{};            // node origin from the rest centroid, scaled
  Vec2 rest_centroid_{};            // weighted, scaled, node axes
  float rest_perimeter_ = 0;
  float scale_ = 1;                 // uniform part of the build scale
  float rest_area_ = 0;
  ShapeFit fit_;
  // Node pose last written (or read when kinematic), to notice moves by game code.
  Vec2 written_position_{};
  float written_rotation_ = 0;
  std::vector<std::shared_ptr<SoftBodyJoint>> joints_;
  // Scratch for the step.
  std::vector<Vec2> pos_, vel_;
  std::vector<float> mass_;
};

// The per-scene driver of all soft bodies: hooks into the physics step and delivers
// collision events after it. Made on first use by an enabled SoftBody.
class SoftBodySystem final : public SceneSystem {
 public:
  static constexpr int kOrder = 110;  // after the physics world
  explicit SoftBodySystem(Scene& scene);
  ~SoftBodySystem() override;
  int order() const override { return kOrder; }
  void after_fixed_step() override;

  PhysicsWorld& world() const { return *world_; }
  const std::vector<SoftBody*>& bodies() const { return bodies_; }

 private:
  friend class SoftBody;
  friend class SoftBodyJoint;
  struct Pending {
    SoftBody* a;
    int point_a;
    SoftBody* b;  // nullptr: a collider, or a soft body gone since
    bool b_soft;
    int point_b;
    Ref<Collider2D> collider_b;
    Ref<Node> object_b;
    Vec2 point, normal, relative_velocity;
  };
  void add(SoftBody& b);
  void remove(SoftBody& b);
  SoftBody* live_owner(const void* owner) const;
  void on_contact(const ContactEvent& e);
  int next_group();

  Scene& scene_;
  PhysicsWorld* world_;
  std::vector<SoftBody*> bodies_;  // in enable order
  std::vector<Pending> pending_;
  int next_group_ = 1;
};

// Registers SoftBody for content.
void register_softbody_components();

}  // namespace mnau::platform
