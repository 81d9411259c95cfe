#include "platform/softbody/soft_body.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/physics/rigid_body.h"

namespace mnau::platform {
namespace {

b2Vec2 to_b2(Vec2 v) { return {v.x, v.y}; }
Vec2 from_b2(const b2Vec2& v) { return {v.x, v.y}; }

// Springs are applied no stiffer than this fraction of the step rate (in Hz): beyond
// half of it an explicit spring blows up, and a margin keeps chains of them calm.
constexpr float kMaxSpringFraction = 0.25f;
// Points moving further than this share of their radius in a step use continuous collision.
constexpr float kBulletStepFraction = 0.75f;
// A kinematic body whose node moved further than this in one step is placed, not swept.
constexpr float kKinematicJump = 1.0f;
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

// ---------------------------------------------------------------------------------
// Anchors and joints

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

// ---------------------------------------------------------------------------------
// SoftBody: content

void SoftBody::describe(FieldTable<SoftBody>& t) {
  t.enumeration("shape", &SoftBody::shape, {{"circle", SoftBodyShape::Circle}, {"polygon", SoftBodyShape::Polygon}})
      .field("point_count", &SoftBody::point_count)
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
  check(spoke_min > 0 && spoke_min <= 1 && spoke_max >= 1, "spoke_min",
        "expected spoke_min in (0, 1] and spoke_max of 1 or more");
  if (shape == SoftBodyShape::Polygon) {
    check(polygon.size() >= 3, "polygon", "a polygon rest shape needs at least 3 points");
    check(std::fabs(signed_area(polygon)) > 1e-6f, "polygon", "the polygon encloses no area");
  }
}

SoftBody::~SoftBody() {
  // Joints handed out outlive the body: leave them destroyed, not dangling.
  for (auto& j : joints_) {
    j->destroyed_ = true;
    j->parts_.clear();
    j->owner_ = nullptr;
    j->world_ = nullptr;
  }
}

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
    float share = perimeter > 0 ? static_cast<float>(spare) * len[i] / perimeter : 0.0f;
    extra[i] = static_cast<int>(share);
    given += extra[i];
    remainders.push_back({share - static_cast<float>(extra[i]), i});
  }
  std::stable_sort(remainders.begin(), remainders.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (size_t k = 0; given < spare; ++k, ++given) ++extra[remainders[k % v].second];
  for (size_t i = 0; i < v; ++i) {
    out.push_back(poly[i]);
    for (int k = 1; k <= extra[i]; ++k)
      out.push_back(Vec2::lerp(poly[i], poly[(i + 1) % v], static_cast<float>(k) / static_cast<float>(extra[i] + 1)));
  }
  return out;
}

// ---------------------------------------------------------------------------------
// SoftBody: building

Vec2 SoftBody::world_scale() const {
  Vec2 s = node().lossy_scale();
  return {std::fabs(s.x) > 1e-6f ? s.x : 1.0f, std::fabs(s.y) > 1e-6f ? s.y : 1.0f};
}

float SoftBody::point_radius_scaled() const { return point_radius * scale_; }

RigidBody2D* SoftBody::follower() const {
  RigidBody2D* rb = node().get_component<RigidBody2D>();
  return rb && rb != center_body.get() ? rb : nullptr;
}

void SoftBody::on_enable() { build(); }
void SoftBody::on_disable() { teardown(); }
void SoftBody::on_destroy() { teardown(); }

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
  scale_ = std::sqrt(std::fabs(s.x * s.y));
  rest_scaled_.resize(n);
  for (size_t i = 0; i < n; ++i) rest_scaled_[i] = {rest_local_[i].x * s.x, rest_local_[i].y * s.y};

  Vec2 origin = node().position().xy();
  float rot = node().rotation();
  Affine2 pose = Affine2::trs(origin, rot, {1, 1});

  // Layer filtering as for colliders goes by the tags' layer; the negative group keeps
  // the ring's own points apart.
  b2Filter filter;
  filter.groupIndex = static_cast<int16_t>(-group_);
  applied_layer_ = node().layer();

  points_.assign(n, Point{});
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
  if (interior_springs && ni >= 5)
    for (int i = 0; i < ni; ++i) make_spring(i, (i + 2) % ni, spring_frequency, spring_damping_ratio, false);
  if (!center && !center_body) {
    // Without a hub, springs across the ring keep it from folding flat.
    for (int i = 0; i < ni; ++i) {
      int j = (i + ni / 2) % ni;
      if (ni % 2 == 1 || i < j) make_spring(i, j, spring_frequency * 0.5f, spring_damping_ratio, false);
    }
  }
  if (own_center_) {
    spoked_center_ = own_center_;
    for (int i = 0; i < ni; ++i) make_spring(SoftBodySpring::kCenter, i, spoke_frequency, spoke_damping_ratio, true);
  }
  connect_external_center();

  fit_.centroid = pose.apply(rest_centroid_);
  fit_.angle = rot * kDeg2Rad;
  fit_.cos_a = std::cos(fit_.angle);
  fit_.sin_a = std::sin(fit_.angle);
  written_position_ = origin;
  written_rotation_ = rot;
  system_->add(*this);
}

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
  md.I = 0.5f * mass * r * r;
  body->SetMassData(&md);
}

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

void SoftBody::teardown() {
  if (!built()) return;
  b2World& w = world_->b2world();
  for (auto& j : std::vector<std::shared_ptr<SoftBodyJoint>>(joints_)) j->destroy();
  joints_.clear();
  for (auto& sp : springs_)
    if (sp.joint) w.DestroyJoint(sp.joint);
  springs_.clear();
  // Joints that other bodies anchored here go with the points (the world tells their
  // owners).
  for (auto& p : points_) w.DestroyBody(p.body);
  points_.clear();
  if (own_center_) w.DestroyBody(own_center_);
  own_center_ = nullptr;
  spoked_center_ = nullptr;
  spoke_lengths_.clear();
  system_->remove(*this);
  tags_.clear();
}

// ---------------------------------------------------------------------------------
// SoftBody: operations

PointMass SoftBody::point_mass_at(int index) const {
  b2Body* b = point_body(index);
  if (!b) throw std::out_of_range("SoftBody on '" + node().name() + "': no point mass " + std::to_string(index));
  const Point& p = points_[static_cast<size_t>(index)];
  return PointMass{from_b2(b->GetPosition()), from_b2(b->GetLinearVelocity()), p.mass, p.multiplier};
}

void SoftBody::set_point_mass(int index, const PointMass& pm) {
  b2Body* b = point_body(index);
  if (!b) throw std::out_of_range("SoftBody on '" + node().name() + "': no point mass " + std::to_string(index));
  Point& p = points_[static_cast<size_t>(index)];
  p.mass = std::max(pm.mass, 1e-4f);
  p.multiplier = std::max(pm.shape_matching_multiplier, 0.0f);
  if (!kinematic_) set_body_kinematic(b, false, p.mass);
  if ((from_b2(b->GetPosition()) - pm.position).length_squared() > 1e-12f) b->SetTransform(to_b2(pm.position), 0);
  b->SetLinearVelocity(to_b2(pm.velocity));
  refresh_rest();
  for (auto& sp : springs_)
    if (sp.s.a == index || sp.s.b == index) apply_spring(sp);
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

void SoftBody::set_kinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (!built()) return;
  for (auto& p : points_) set_body_kinematic(p.body, kinematic, p.mass);
  if (own_center_) set_body_kinematic(own_center_, kinematic, center_mass);
  for (auto& sp : springs_) apply_spring(sp);
  // Start following (or being followed) from where the node is now.
  written_position_ = node().position().xy();
  written_rotation_ = node().rotation();
}

Vec2 SoftBody::velocity() const {
  Vec2 sum{};
  float m = 0;
  for (const auto& p : points_) {
    sum += from_b2(p.body->GetLinearVelocity()) * p.mass;
    m += p.mass;
  }
  return m > 0 ? sum / m : Vec2{};
}

void SoftBody::set_linear_velocity(Vec2 v) {
  for (auto& p : points_) {
    p.body->SetLinearVelocity(to_b2(v));
    p.body->SetAwake(true);
  }
  if (own_center_) own_center_->SetLinearVelocity(to_b2(v));
  if (RigidBody2D* c = center_body.get(); c && c->b2body()) c->set_velocity(v);
  if (RigidBody2D* f = follower(); f && f->b2body()) f->set_velocity(v);
}

float SoftBody::total_mass() const {
  float m = 0;
  for (const auto& p : points_) m += p.mass;
  if (own_center_) m += center_mass;
  return m;
}

void SoftBody::add_force(Vec2 force) {
  if (!built() || kinematic_) return;
  float m = total_mass();
  RigidBody2D* c = center_body.get();
  float mc = c && c->b2body() && c->body_type() == BodyType::Dynamic ? c->mass() : 0.0f;
  float total = m + mc;
  if (total <= 0) return;
  for (auto& p : points_) p.body->ApplyForceToCenter(to_b2(force * (p.mass / total)), true);
  if (own_center_) own_center_->ApplyForceToCenter(to_b2(force * (center_mass / total)), true);
  if (mc > 0) c->add_force(force * (mc / total));
}

void SoftBody::add_torque(float torque) {
  if (!built() || kinematic_) return;
  Vec2 c{};
  float m = 0;
  for (const auto& p : points_) {
    c += from_b2(p.body->GetPosition()) * p.mass;
    m += p.mass;
  }
  if (m <= 0) return;
  c = c / m;
  float inertia = 0;
  for (const auto& p : points_) inertia += p.mass * (from_b2(p.body->GetPosition()) - c).length_squared();
  if (inertia <= 1e-9f) return;
  // Tangential forces m r_perp tau / J: their moments add up to tau, their sum to zero.
  for (auto& p : points_) {
    Vec2 r = from_b2(p.body->GetPosition()) - c;
    p.body->ApplyForceToCenter(to_b2(Vec2{-r.y, r.x} * (torque * p.mass / inertia)), true);
  }
}

float SoftBody::area() const {
  if (!built()) return 0;
  std::vector<Vec2> pos;
  pos.reserve(points_.size());
  for (const auto& p : points_) pos.push_back(from_b2(p.body->GetPosition()));
  float a = signed_area(pos);
  return rest_area_ < 0 ? -a : a;
}

float SoftBody::rest_area() const { return std::fabs(rest_area_); }

// ---------------------------------------------------------------------------------
// SoftBody: joints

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

// ---------------------------------------------------------------------------------
// SoftBody: the step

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

// ---------------------------------------------------------------------------------
// SoftBody: look

void SoftBody::outline(std::vector<Vec2>& out) const {
  out.clear();
  Affine2 inv = node().world_matrix().inverse();
  for (const auto& p : points_) out.push_back(inv.apply(from_b2(p.body->GetPosition())));
}

void SoftBody::build_mesh(SoftBodyMesh& out) const {
  out.positions.clear();
  out.uvs.clear();
  out.indices.clear();
  size_t n = points_.size();
  if (n < 3) return;
  Affine2 inv = node().world_matrix().inverse();
  float sign = rest_area_ < 0 ? -1.0f : 1.0f;
  float pr = point_radius_scaled();
  // Rest outline pushed out by the point radius, in node units, for the uvs.
  float local_r = point_radius;
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  std::vector<Vec2> rest_out(n);
  for (size_t i = 0; i < n; ++i) {
    Vec2 d = rest_local_[(i + 1) % n] - rest_local_[(i + n - 1) % n];
    Vec2 nrm = Vec2{d.y, -d.x}.normalized() * sign;
    rest_out[i] = rest_local_[i] + nrm * local_r;
    lo = {std::min(lo.x, rest_out[i].x), std::min(lo.y, rest_out[i].y)};
    hi = {std::max(hi.x, rest_out[i].x), std::max(hi.y, rest_out[i].y)};
  }
  Vec2 size{std::max(hi.x - lo.x, 1e-6f), std::max(hi.y - lo.y, 1e-6f)};
  // Image rows run downwards: v = 0 at the top of the rest shape.
  auto uv = [&](Vec2 p) { return Vec2{(p.x - lo.x) / size.x, (hi.y - p.y) / size.y}; };
  Vec2 rest_c = weighted_centroid(rest_local_, mass_);
  out.positions.push_back(inv.apply(fit_.centroid));
  out.uvs.push_back(uv(rest_c));
  for (size_t i = 0; i < n; ++i) {
    Vec2 p = from_b2(points_[i].body->GetPosition());
    Vec2 d = from_b2(points_[(i + 1) % n].body->GetPosition()) - from_b2(points_[(i + n - 1) % n].body->GetPosition());
    Vec2 nrm = Vec2{d.y, -d.x}.normalized() * sign;
    out.positions.push_back(inv.apply(p + nrm * pr));
    out.uvs.push_back(uv(rest_out[i]));
  }
  for (size_t i = 0; i < n; ++i) {
    out.indices.push_back(0);
    out.indices.push_back(static_cast<int>(1 + i));
    out.indices.push_back(static_cast<int>(1 + (i + 1) % n));
  }
}

// ---------------------------------------------------------------------------------
// SoftBodySystem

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

void register_softbody_components() { TypeRegistry::global().add<SoftBody>(); }

}  // namespace mnau::platform
