// SoftBody's content (fields, checks, rest shape) and its life in the world: building
// the ring of point bodies when enabled and tearing it down when disabled or destroyed.
// The springs, the step, the joints and the look live beside it in soft_body_*.cpp.
#include "platform/softbody/soft_body.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/physics/rigid_body.h"
#include "platform/softbody/box2d_convert.h"

namespace mnau::platform {

using softbody_detail::from_b2;
using softbody_detail::to_b2;

// ---------------------------------------------------------------------------------
// SoftBody: content

void SoftBody::describe(FieldTable<SoftBody>& t) {
  t.enumeration("shape", &SoftBody::shape, {{"circle", SoftBodyShape::Circle}, {"polygon", SoftBodyShape::Polygon}})
      .field("point_count", &SoftBody::point_count)
      .range(3, 256)
      .field("radius", &SoftBody::radius)
      .field("polygon", &SoftBody::polygon)
      .field("point_radius", &SoftBody::point_radius)
      .field("point_mass", &SoftBody::point_mass)
      .field("spring_frequency", &SoftBody::spring_frequency)
      .field("spring_damping_ratio", &SoftBody::spring_damping_ratio)
      .field("interior_springs", &SoftBody::interior_springs)
      .field("shape_matching", &SoftBody::shape_matching)
      .field("shape_matching_damping", &SoftBody::shape_matching_damping)
      .field("pressure", &SoftBody::pressure)
      .field("center", &SoftBody::center)
      .field("center_body", &SoftBody::center_body)
      .field("center_mass", &SoftBody::center_mass)
      .field("spoke_frequency", &SoftBody::spoke_frequency)
      .field("spoke_damping_ratio", &SoftBody::spoke_damping_ratio)
      .field("spoke_min", &SoftBody::spoke_min)
      .field("spoke_max", &SoftBody::spoke_max)
      .field("friction", &SoftBody::friction)
      .field("bounciness", &SoftBody::bounciness)
      .field("linear_drag", &SoftBody::linear_drag)
      .field("gravity_scale", &SoftBody::gravity_scale)
      .field("bullet", &SoftBody::bullet)
      .field("kinematic", &SoftBody::kinematic_);
}

// Each check names the field as "SoftBody.<field>" in the context before failing, so the message
// points at the right entry. The conditions state what must hold, so a NaN fails them as well.
void SoftBody::on_loaded(LoadContext& ctx) {
  auto check = [&](bool ok, const char* field, const std::string& problem) {
    if (ok) return;
    ctx.field = std::string("SoftBody.") + field;
    ctx.fail(problem);
  };
  check(point_count >= 3 && point_count <= 256, "point_count",
        "expected 3 to 256 point masses, got " + std::to_string(point_count));
  check(radius > 0, "radius", "expected a radius above 0");
  check(point_radius > 0, "point_radius", "expected a point radius above 0");
  check(point_mass > 0, "point_mass", "expected a point mass above 0");
  check(center_mass > 0, "center_mass", "expected a center mass above 0");
  check(spring_frequency >= 0 && spoke_frequency >= 0, "spring_frequency", "expected frequencies of 0 or more");
  // The two limits must straddle 1, because they are multiples of a spoke's rest length: the rest
  // length itself has to lie within them.
  check(spoke_min > 0 && spoke_min <= 1 && spoke_max >= 1, "spoke_min",
        "expected spoke_min in (0, 1] and spoke_max of 1 or more");
  if (shape == SoftBodyShape::Polygon) {
    check(polygon.size() >= 3, "polygon", "a polygon rest shape needs at least 3 points");
    // The absolute value accepts either winding, as make_rest_shape() turns clockwise outlines
    // round. Two or fewer points give an area of 0 and so fail here too.
    check(std::fabs(signed_area(polygon)) > 1e-6f, "polygon", "the polygon encloses no area");
  }
}

// Touches no Box2D object: it only marks the shared handles destroyed and clears their pointers,
// so a caller still holding one sees destroyed() and no stale body or world.
SoftBody::~SoftBody() {
  // Joints handed out outlive the body: leave them destroyed, not dangling.
  for (auto& j : joints_) {
    j->destroyed_ = true;
    j->parts_.clear();
    j->owner_ = nullptr;
    j->world_ = nullptr;
  }
}

// Works from the settings alone, so it can be called without a built ring. At least 3 points come
// out whatever point_count says, and a polygon with fewer than 3 corners falls back to the circle.
std::vector<Vec2> SoftBody::make_rest_shape() const {
  int n = std::max(point_count, 3);
  std::vector<Vec2> out;
  out.reserve(static_cast<size_t>(n));
  if (shape == SoftBodyShape::Circle || polygon.size() < 3) {
    for (int i = 0; i < n; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
      out.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return out;
  }
  // Counter-clockwise from the first corner. Every corner is a point (so the shape keeps
  // its area), the other points share the edges by their length.
  std::vector<Vec2> poly = polygon;
  // Reversing from the second element keeps the first corner at index 0: A, B, C, D becomes A, D,
  // C, B.
  if (signed_area(poly) < 0) std::reverse(poly.begin() + 1, poly.end());
  size_t v = poly.size();
  std::vector<float> len(v);
  float perimeter = 0;
  for (size_t i = 0; i < v; ++i) perimeter += len[i] = (poly[(i + 1) % v] - poly[i]).length();
  std::vector<int> extra(v, 0);
  int spare = n - static_cast<int>(v);
  if (spare < 0) {
    // Fewer points than corners: evenly along the outline.
    float step = perimeter / static_cast<float>(n), along = 0;
    size_t edge = 0;
    for (int i = 0; i < n; ++i) {
      float want = step * static_cast<float>(i);
      while (edge + 1 < v && along + len[edge] < want) along += len[edge++];
      float t = len[edge] > 0 ? std::clamp((want - along) / len[edge], 0.0f, 1.0f) : 0.0f;
      out.push_back(Vec2::lerp(poly[edge], poly[(edge + 1) % v], t));
    }
    return out;
  }
  // Largest remainders, so the counts add up exactly.
  std::vector<std::pair<float, size_t>> remainders;
  int given = 0;
  for (size_t i = 0; i < v; ++i) {
    // Edges of 3, 4 and 5 with 12 points leave 9 spare: the shares 2.25, 3 and 3.75 round down to
    // 2, 3 and 3, and the one left over goes to the remainder 0.75, giving 2, 3 and 4.
    float share = perimeter > 0 ? static_cast<float>(spare) * len[i] / perimeter : 0.0f;
    extra[i] = static_cast<int>(share);
    given += extra[i];
    remainders.push_back({share - static_cast<float>(extra[i]), i});
  }
  // Stable, so equal remainders stay in corner order: a square with 5 points gets its one extra
  // point on the first edge.
  std::stable_sort(remainders.begin(), remainders.end(), [](auto& a, auto& b) { return a.first > b.first; });
  // The modulo matters when more than v points are left over, as with a perimeter of 0, where all
  // shares are 0 and the points are dealt out in turn.
  for (size_t k = 0; given < spare; ++k, ++given) ++extra[remainders[k % v].second];
  for (size_t i = 0; i < v; ++i) {
    out.push_back(poly[i]);
    // Dividing by extra + 1 leaves out both corners: 2 extra points sit at 1/3 and 2/3 of the
    // edge.
    for (int k = 1; k <= extra[i]; ++k)
      out.push_back(Vec2::lerp(poly[i], poly[(i + 1) % v], static_cast<float>(k) / static_cast<float>(extra[i] + 1)));
  }
  return out;
}

// ---------------------------------------------------------------------------------
// SoftBody: building

Vec2 SoftBody::world_scale() const {
  // An axis scaled to almost nothing counts as 1, so the ring cannot collapse onto a line. The
  // sign is kept, so a mirrored node gives a mirrored ring.
  Vec2 s = node().lossy_scale();
  return {std::fabs(s.x) > 1e-6f ? s.x : 1.0f, std::fabs(s.y) > 1e-6f ? s.y : 1.0f};
}

float SoftBody::point_radius_scaled() const { return point_radius * scale_; }

// A body on this node that serves as center_body is left out: it is the hub of the spokes, not
// something carried along by the ring.
RigidBody2D* SoftBody::follower() const {
  RigidBody2D* rb = node().get_component<RigidBody2D>();
  return rb && rb != center_body.get() ? rb : nullptr;
}

void SoftBody::on_enable() { build(); }
void SoftBody::on_disable() { teardown(); }
void SoftBody::on_destroy() { teardown(); }

// Does nothing when the ring exists or there is no scene. The order matters: rest shape, then
// point bodies, then the rest data that reads their masses, then the hub placed from that data,
// and the springs between them last.
void SoftBody::build() {
  if (built()) return;
  Scene* sc = scene();
  if (!sc) return;
  system_ = &sc->system<SoftBodySystem>();
  world_ = &system_->world();
  b2World& w = world_->b2world();
  group_ = system_->next_group();

  rest_local_ = make_rest_shape();
  size_t n = rest_local_.size();
  Vec2 s = world_scale();
  // A circle shape has just one radius, so an uneven scale is reduced to its geometric mean: (4,
  // 1) gives 2.
  scale_ = std::sqrt(std::fabs(s.x * s.y));
  rest_scaled_.resize(n);
  for (size_t i = 0; i < n; ++i) rest_scaled_[i] = {rest_local_[i].x * s.x, rest_local_[i].y * s.y};

  Vec2 origin = node().position().xy();
  float rot = node().rotation();
  // Unit scale, because rest_scaled_ already contains the node's scale and would otherwise be
  // scaled twice.
  Affine2 pose = Affine2::trs(origin, rot, {1, 1});

  // Layer filtering as for colliders goes by the tags' layer; the negative group keeps
  // the ring's own points apart.
  b2Filter filter;
  filter.groupIndex = static_cast<int16_t>(-group_);
  applied_layer_ = node().layer();

  points_.assign(n, Point{});
  // Sized in full before the loop, since each fixture stores the address of its tag. Resizing
  // tags_ while the fixtures exist would leave them pointing at freed memory.
  tags_.assign(n, FixtureTag{});
  float pr = point_radius_scaled();
  for (size_t i = 0; i < n; ++i) {
    b2BodyDef bd;
    bd.type = kinematic_ ? b2_kinematicBody : b2_dynamicBody;
    bd.position = to_b2(pose.apply(rest_scaled_[i]));
    bd.fixedRotation = true;  // a rolling point would let the ring slide on ball bearings
    bd.linearDamping = linear_drag;
    bd.gravityScale = gravity_scale;
    bd.bullet = bullet;
    b2Body* body = w.CreateBody(&bd);
    b2CircleShape circle;
    circle.m_radius = pr;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = 0;  // mass is set below
    fd.friction = friction;
    fd.restitution = bounciness;
    fd.filter = filter;
    tags_[i].collider = nullptr;
    tags_[i].owner = this;
    tags_[i].index = static_cast<int>(i);
    tags_[i].layer = applied_layer_;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&tags_[i]);
    body->CreateFixture(&fd);
    points_[i].body = body;
    points_[i].mass = point_mass;
    points_[i].multiplier = 1;
    set_body_kinematic(body, kinematic_, point_mass);
  }
  refresh_rest();

  // An external center_body takes precedence: no hub is made then, even with center set.
  if (!center_body && center) {
    b2BodyDef bd;
    bd.type = kinematic_ ? b2_kinematicBody : b2_dynamicBody;
    bd.position = to_b2(pose.apply(rest_centroid_));
    bd.fixedRotation = true;
    bd.linearDamping = linear_drag;
    bd.gravityScale = gravity_scale;
    own_center_ = w.CreateBody(&bd);  // no shape: a hub for the spokes only
    set_body_kinematic(own_center_, kinematic_, center_mass);
  }

  springs_.clear();
  int ni = static_cast<int>(n);
  for (int i = 0; i < ni; ++i) make_spring(i, (i + 1) % ni, spring_frequency, spring_damping_ratio, false);
  // With 4 points the second neighbour is the opposite one, so each pair would be sprung twice;
  // with 3 it is just an adjacent point. From 5 on, every pair is new and comes up once.
  if (interior_springs && ni >= 5)
    for (int i = 0; i < ni; ++i) make_spring(i, (i + 2) % ni, spring_frequency, spring_damping_ratio, false);
  if (!center && !center_body) {
    // Without a hub, springs across the ring keep it from folding flat.
    for (int i = 0; i < ni; ++i) {
      int j = (i + ni / 2) % ni;
      // In an even ring i and j find each other from both ends, so only i < j is kept: 16 points
      // give 8 springs. In an odd ring the pairs differ, and each i makes its own.
      if (ni % 2 == 1 || i < j) make_spring(i, j, spring_frequency * 0.5f, spring_damping_ratio, false);
    }
  }
  if (own_center_) {
    spoked_center_ = own_center_;
    for (int i = 0; i < ni; ++i) make_spring(SoftBodySpring::kCenter, i, spoke_frequency, spoke_damping_ratio, true);
  }
  connect_external_center();

  // Seeds the pose so that centroid() and rotation() answer before the first step. The node's
  // rotation is in degrees, the fit's angle in radians.
  fit_.centroid = pose.apply(rest_centroid_);
  fit_.angle = rot * kDeg2Rad;
  fit_.cos_a = std::cos(fit_.angle);
  fit_.sin_a = std::sin(fit_.angle);
  written_position_ = origin;
  written_rotation_ = rot;
  system_->add(*this);
}

// A kinematic body keeps moving at whatever velocity it has, so that is zeroed on the switch or
// the point would drift away.
void SoftBody::set_body_kinematic(b2Body* body, bool kinematic, float mass) {
  body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
  if (kinematic) {
    body->SetLinearVelocity({0, 0});
    return;
  }
  // SetType recomputes the mass from the (massless) shape: put ours back.
  b2MassData md;
  md.mass = mass;
  md.center = {0, 0};
  float r = point_radius_scaled();
  // Inertia of a solid disc: mass 1 and radius 0.08 give 0.0032. Box2D ignores it while the body
  // has fixed rotation, as the bodies made in build() do.
  md.I = 0.5f * mass * r * r;
  body->SetMassData(&md);
}

// Recomputes what depends on the point masses, and must run again when one changes: a heavier
// point draws the centroid towards it and shifts every offset. Needs rest_scaled_ filled; without
// points, point_mass stands in for each.
void SoftBody::refresh_rest() {
  size_t n = rest_scaled_.size();
  mass_.resize(n);
  for (size_t i = 0; i < n; ++i) mass_[i] = points_.empty() ? point_mass : points_[i].mass;
  rest_centroid_ = weighted_centroid(rest_scaled_, mass_);
  rest_offsets_ = rest_offsets(rest_scaled_, mass_);
  origin_offset_ = -rest_centroid_;
  rest_area_ = signed_area(rest_scaled_);
  rest_perimeter_ = 0;
  for (size_t i = 0; i < n; ++i) rest_perimeter_ += (rest_scaled_[(i + 1) % n] - rest_scaled_[i]).length();
}

b2Body* SoftBody::point_body(int index) const {
  if (index < 0 || index >= point_count_built()) return nullptr;
  return points_[static_cast<size_t>(index)].body;
}

b2Body* SoftBody::center_b2body() const { return spoked_center_; }

// Returns at once when no ring is built, so a destroy that follows a disable is harmless.
void SoftBody::teardown() {
  if (!built()) return;
  b2World& w = world_->b2world();
  // Loops over a copy, so entries may leave joints_ meanwhile, and the copied pointers keep each
  // joint alive through its own destroy().
  for (auto& j : std::vector<std::shared_ptr<SoftBodyJoint>>(joints_)) j->destroy();
  joints_.clear();
  // Springs go before the bodies: Box2D destroys a body's joints along with it, which would leave
  // these pointers dangling.
  for (auto& sp : springs_)
    if (sp.joint) w.DestroyJoint(sp.joint);
  springs_.clear();
  // Joints that other bodies anchored here go with the points (the world tells their
  // owners).
  for (auto& p : points_) w.DestroyBody(p.body);
  points_.clear();
  // Only the hub made in build() is destroyed; an external center belongs to its own RigidBody2D.
  if (own_center_) w.DestroyBody(own_center_);
  own_center_ = nullptr;
  spoked_center_ = nullptr;
  spoke_lengths_.clear();
  system_->remove(*this);
  // Cleared after the bodies, because their fixtures point into tags_ and destroying a body can
  // still report ended contacts.
  tags_.clear();
}

void register_softbody_components() { TypeRegistry::global().add<SoftBody>(); }

}  // namespace mnau::platform
