#pragma once
// Colliders: shapes on the nearest RigidBody2D up the hierarchy (the collider's own node
// first), or on the world's static ground body when there is none. Shapes follow the
// node's world scale and its place relative to the body's node; a trigger collider is a
// sensor. A collider is named and layered by its node.
//
// Shape parameters changed through the setters take effect at once; after writing
// fields directly, or to force it, call rebuild(). Moving a child collider relative to
// its body, or moving a collider without a body, is noticed at the next physics step.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/engine/math.h"

class b2Fixture;

namespace mnau::platform {

class RigidBody2D;
class PhysicsWorld;
class Collider2D;

// Every fixture's user data (b2FixtureUserData::pointer) points at a FixtureTag. Colliders
// tag their fixtures with themselves; a kit that makes fixtures of its own on the same
// world gives them a tag with collider = nullptr (or a collider it owns) and its own
// owner/index, so contact events can name them. User data 0 is allowed and means "no tag".
struct FixtureTag {
  Collider2D* collider = nullptr;
  void* owner = nullptr;  // free for kits
  int index = 0;          // free for kits
  // Kits' fixtures without a collider: the layer they are filtered on against the layer
  // matrix (-1: no layer filtering).
  int layer = -1;
};

// Receives a collider's shapes in its body's frame (see Collider2D::build_shapes).
class ShapeSink {
 public:
  virtual ~ShapeSink() = default;
  // density_scale multiplies the collider's density for this shape (overlapping parts
  // of one collider use it so the mass is not counted twice).
  virtual void circle(Vec2 center, float radius, float density_scale = 1) = 0;
  // Convex, 3..8 points; anything else is split or skipped by the sink.
  virtual void polygon(const Vec2* points, int count, float density_scale = 1) = 0;
  // A two-sided segment (no mass).
  virtual void edge(Vec2 a, Vec2 b) = 0;
  // The points within radius of the segment a-b, as one shape.
  virtual void capsule(Vec2 a, Vec2 b, float radius, float density_scale = 1) = 0;
};

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  Vec2 offset() const { return offset_; }
  void set_offset(Vec2 offset);
  bool is_trigger() const { return is_trigger_; }
  // For a collider that repeats, on the same body, the shapes of a collider on `layer`
  // (to be found on another layer too): it pairs only with layers that `layer` does not
  // reach already, so no contact is made twice. Queries see it as usual. -1: off.
  void set_repeats_layer(int layer);
  int repeats_layer() const { return repeats_layer_; }
  void set_trigger(bool trigger);
  float friction() const { return friction_; }
  void set_friction(float friction);
  float bounciness() const { return bounciness_; }
  void set_bounciness(float bounciness);
  float density() const { return density_; }
  void set_density(float density);

  const std::string& name() const;  // the node's name
  int layer() const;                // the node's layer

  // The body the shapes are on; nullptr while on the static ground body or not in a world.
  RigidBody2D* attached_rigidbody() const { return body_; }
  PhysicsWorld* world() const { return world_; }
  // Has shapes in a world (enabled, active, built). The shapes take part in contacts and
  // queries only while their body is simulated.
  bool in_world() const { return world_ != nullptr; }

  // Recreates the shapes from the current parameters and the node's transform.
  void rebuild();

  bool overlap_point(Vec2 world_point) const;
  int shape_count() const { return static_cast<int>(fixtures_.size()); }
  b2Fixture* fixture(int i) const { return fixtures_.at(static_cast<size_t>(i)); }
  const FixtureTag& tag() const { return tag_; }
  // Stable number given in creation order; orders colliders wherever order matters.
  uint64_t serial() const { return serial_; }

 protected:
  Collider2D();
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

  // Emits the shapes. to_body maps the collider node's local space (before offset) into
  // the body's frame, including the node's world scale.
  virtual void build_shapes(ShapeSink& sink, const Affine2& to_body) const = 0;

  template <class C>
  static void describe_common(FieldTable<C>& t) {
    t.field("offset", &Collider2D::offset_);
    t.field("is_trigger", &Collider2D::is_trigger_);
    t.field("friction", &Collider2D::friction_);
    t.field("bounciness", &Collider2D::bounciness_);
    t.field("density", &Collider2D::density_);
  }
  // Rebuilds if the collider is in a world (for subclass setters).
  void shape_changed();

  Vec2 offset_{};
  bool is_trigger_ = false;
  float friction_ = 0.4f;
  float bounciness_ = 0.0f;
  float density_ = 1.0f;

 private:
  friend class PhysicsWorld;
  friend class RigidBody2D;

  // Nearest enabled body up the hierarchy (self first), nullptr for the ground.
  RigidBody2D* find_body() const;
  // Places the shapes on find_body() (or the ground); re-attaches when that changed.
  void attach();
  void create_fixtures();
  void destroy_fixtures();
  void wake_bodies_around();
  void leave_world();
  uint64_t compute_chain_key() const;
  void apply_material();

  PhysicsWorld* world_ = nullptr;
  RigidBody2D* body_ = nullptr;
  std::vector<b2Fixture*> fixtures_;
  std::vector<float> fixture_density_;  // Box2D's own densities stay 0: we set the mass
  float min_extent_ = 0;                // thinnest shape, for continuous collision
  FixtureTag tag_;
  uint64_t serial_ = 0;
  int applied_layer_ = -1;
  int repeats_layer_ = -1;
  uint64_t chain_key_ = 0;  // transforms between this node and its body's node
};

class CircleCollider2D final : public Collider2D {
  MNAU_COMPONENT(CircleCollider2D)
 public:
  static void describe(FieldTable<CircleCollider2D>& t);
  float radius() const { return radius_; }
  void set_radius(float r);

 protected:
  void build_shapes(ShapeSink& sink, const Affine2& to_body) const override;

 private:
  float radius_ = 0.5f;
};

class BoxCollider2D final : public Collider2D {
  MNAU_COMPONENT(BoxCollider2D)
 public:
  static void describe(FieldTable<BoxCollider2D>& t);
  Vec2 size() const { return size_; }
  void set_size(Vec2 s);
  // Turn of the box about its centre in the node's space, degrees.
  float angle() const { return angle_; }
  void set_angle(float deg);
  // A box from a to b (node-local points), thickness across: sets offset, size and angle.
  void set_segment(Vec2 a, Vec2 b, float thickness);

 protected:
  void build_shapes(ShapeSink& sink, const Affine2& to_body) const override;

 private:
  Vec2 size_{1, 1};
  float angle_ = 0;
};

enum class CapsuleDirection { Vertical, Horizontal };

// A capsule: one rounded shape (a thin core with Box2D's polygon radius).
class CapsuleCollider2D final : public Collider2D {
  MNAU_COMPONENT(CapsuleCollider2D)
 public:
  static void describe(FieldTable<CapsuleCollider2D>& t);
  Vec2 size() const { return size_; }
  void set_size(Vec2 s);
  CapsuleDirection direction() const { return direction_; }
  void set_direction(CapsuleDirection d);
  float angle() const { return angle_; }
  void set_angle(float deg);
  // A capsule whose end-cap centres are a and b (node-local points) with this radius:
  // sets offset, size, angle and direction (horizontal) in one rebuild.
  void set_segment(Vec2 a, Vec2 b, float radius);

 protected:
  void build_shapes(ShapeSink& sink, const Affine2& to_body) const override;

 private:
  Vec2 size_{0.5f, 1.0f};
  CapsuleDirection direction_ = CapsuleDirection::Vertical;
  float angle_ = 0;
};

// A closed polygon (node-local points, either winding); concave outlines are split.
class PolygonCollider2D final : public Collider2D {
  MNAU_COMPONENT(PolygonCollider2D)
 public:
  static void describe(FieldTable<PolygonCollider2D>& t);
  const std::vector<Vec2>& points() const { return points_; }
  void set_points(std::vector<Vec2> points);

 protected:
  void build_shapes(ShapeSink& sink, const Affine2& to_body) const override;

 private:
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

// An open chain of two-sided segments (node-local points).
class EdgeCollider2D final : public Collider2D {
  MNAU_COMPONENT(EdgeCollider2D)
 public:
  static void describe(FieldTable<EdgeCollider2D>& t);
  const std::vector<Vec2>& points() const { return points_; }
  void set_points(std::vector<Vec2> points);

 protected:
  void build_shapes(ShapeSink& sink, const Affine2& to_body) const override;

 private:
  std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
};

}  // namespace mnau::platform
