/*
 * Turns collider components into Box2D fixtures on the nearest usable rigid body up the hierarchy,
 * or on the world's ground body when there is none. Enabling joins the physics world and attaches;
 * attaching or rebuilding destroys the old fixtures, works out the matrix from node to body space
 * and has the concrete collider's build_shapes feed a sink that creates new ones. The sink also
 * records a density per fixture and the smallest thickness, because the fixtures themselves carry
 * density 0. Geometry setters rebuild through shape_changed, whereas friction and bounciness are
 * written into the existing fixtures and their contacts.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/physics/box2d_bridge.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace mnau::platform {

using detail::from_b2;
using detail::to_b2;

namespace {

// Circles and capsules at or below this radius get no fixture.
constexpr float kMinRadius = 1e-4f;
constexpr float kMinArea = 1e-6f;

// Positive when the path o, a, b turns left, zero when the three are in line.
float cross3(Vec2 o, Vec2 a, Vec2 b) { return Vec2::cross(a - o, b - o); }

// Convex hull (counter-clockwise, collinear points dropped) after welding points that
// Box2D would weld; empty when fewer than three points remain or the area is tiny, so
// Box2D never sees a polygon it would replace with a unit box.
std::vector<Vec2> convex_hull(const Vec2* pts, int n) {
  // Half the slop is the distance at which b2PolygonShape::Set merges vertices, so merging here
  // first keeps its vertex count equal to ours.
  const float weld = 0.5f * b2_linearSlop;
  std::vector<Vec2> ps;
  for (int i = 0; i < n; ++i) {
    bool unique = true;
    for (Vec2 q : ps)
      if ((pts[i] - q).length_squared() < weld * weld) {
        unique = false;
        break;
      }
    // A NaN point passes the distance test above, since comparisons with NaN are false, so it has
    // to be dropped here.
    if (unique && std::isfinite(pts[i].x) && std::isfinite(pts[i].y)) ps.push_back(pts[i]);
  }
  if (ps.size() < 3) return {};
  std::sort(ps.begin(), ps.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Vec2> h(2 * ps.size());
  size_t k = 0;
  // Monotone chain over the sorted points: this pass builds the lower side from left to right, the
  // next one the upper side back again. Popping on <= 0 also removes collinear points.
  for (size_t i = 0; i < ps.size(); ++i) {
    while (k >= 2 && cross3(h[k - 2], h[k - 1], ps[i]) <= 0) --k;
    h[k++] = ps[i];
  }
  // t keeps the second pass from popping points of the finished lower side.
  for (size_t i = ps.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross3(h[k - 2], h[k - 1], ps[i - 1]) <= 0) --k;
    h[k++] = ps[i - 1];
  }
  // The upper side ends on the starting point again, so the last entry is a repeat and is cut off.
  h.resize(k - 1);
  if (h.size() < 3) return {};
  float area = 0;
  for (size_t i = 0; i < h.size(); ++i) area += Vec2::cross(h[i], h[(i + 1) % h.size()]);
  // The sum of cross products is twice the area, hence the half.
  if (area * 0.5f < kMinArea) return {};
  return h;
}

// Twice the distance from the centroid to the nearest edge: how thin a convex shape is.
float polygon_thickness(const std::vector<Vec2>& h) {
  // The centre is the plain average of the corners. For a 4 by 1 box the nearest edge is 0.5 away,
  // which gives a thickness of 1.
  Vec2 c{};
  for (Vec2 p : h) c += p;
  c = c / float(h.size());
  float best = 1e30f;
  for (size_t i = 0; i < h.size(); ++i) {
    Vec2 a = h[i], b = h[(i + 1) % h.size()];
    Vec2 e = (b - a).normalized();
    best = std::min(best, std::fabs(Vec2::cross(e, c - a)));
  }
  return 2 * best;
}

// Receives shapes in body space and creates a fixture for each accepted one. It holds references
// to the definition and to the collider's lists, so it must not outlive the create_fixtures call
// that makes it.
class FixtureBuilder final : public ShapeSink {
 public:
  FixtureBuilder(b2Body* body, const b2FixtureDef& def, std::vector<b2Fixture*>& out, std::vector<float>& densities,
                 float density, float& min_extent)
      : body_(body), def_(def), out_(out), densities_(densities), density_(density), min_extent_(min_extent) {}

  void circle(Vec2 center, float radius, float density_scale) override {
    if (!(radius > kMinRadius) || !std::isfinite(center.x) || !std::isfinite(center.y)) return;
    b2CircleShape s;
    s.m_p = to_b2(center);
    s.m_radius = radius;
    add(s, density_scale, 2 * radius);
  }

  void polygon(const Vec2* points, int count, float density_scale) override {
    std::vector<Vec2> h = convex_hull(points, count);
    if (h.empty()) return;
    // Box2D takes at most 8 vertices: fan a larger convex outline into pieces.
    const size_t max = b2_maxPolygonVertices;
    if (h.size() <= max) {
      add_hull(h, density_scale);
      return;
    }
    // Each piece starts at h[0] and the step of max - 2 makes neighbours share an edge. With 12
    // corners and a maximum of 8, the pieces are 0, 1..7 and 0, 7..11.
    for (size_t start = 1; start + 1 < h.size(); start += max - 2) {
      std::vector<Vec2> piece{h[0]};
      for (size_t i = start; i < h.size() && piece.size() < max; ++i) piece.push_back(h[i]);
      std::vector<Vec2> ph = convex_hull(piece.data(), int(piece.size()));
      if (!ph.empty()) add_hull(ph, density_scale);
    }
  }

  void capsule(Vec2 a, Vec2 b, float radius, float density_scale) override {
    if (!(radius > kMinRadius)) return;
    Vec2 d = b - a;
    float len = d.length();
    // The core is a sliver just thicker than Box2D's weld distance, extended by the same
    // at each end, so that core plus rounding is the capsule to within 0.6 mm.
    const float h = 0.3f * b2_linearSlop;
    // With Box2D's default slop of 0.005, h is 0.0015, so the core is 0.003 thick against a weld
    // distance of 0.0025. The rounding makes up the rest of the radius.
    float rounding = radius - h;
    if (len <= b2_linearSlop || rounding < b2_polygonRadius) {
      if (len <= b2_linearSlop) {
        circle((a + b) * 0.5f, radius, density_scale);
        return;
      }
      // Too thin to round: a plain box with half-density round caps.
      Vec2 u = d / len, side{-u.y * radius, u.x * radius};
      Vec2 box[4] = {a - side, b - side, b + side, a + side};
      polygon(box, 4, density_scale);
      // Half of each disc lies inside the box. At half density the two discs together weigh as
      // much as one full disc, which is what a capsule's two ends add to its box.
      circle(a, radius, 0.5f * density_scale);
      circle(b, radius, 0.5f * density_scale);
      return;
    }
    Vec2 u = d / len, p{-u.y * h, u.x * h};
    // The core reaches h past each end and the rounding adds radius - h, so the tip lies exactly
    // one radius beyond a or b.
    Vec2 a0 = a - u * h, b0 = b + u * h;
    b2Vec2 v[4] = {to_b2(a0 - p), to_b2(b0 - p), to_b2(b0 + p), to_b2(a0 + p)};
    b2PolygonShape s;
    s.Set(v, 4);
    // The shape starts with Box2D's thin polygon skin as its radius, and Set leaves it alone; this
    // assignment is what makes the sliver a capsule.
    s.m_radius = rounding;
    add(s, density_scale, 2 * radius);
  }

  void edge(Vec2 a, Vec2 b) override {
    if ((b - a).length_squared() < b2_linearSlop * b2_linearSlop) return;
    b2EdgeShape s;
    s.SetTwoSided(to_b2(a), to_b2(b));
    // Edges have no area: density 0 adds no mass, and thickness 0 keeps them out of the smallest
    // extent.
    add(s, 0, 0);
  }

 private:
  void add_hull(const std::vector<Vec2>& h, float density_scale) {
    // The array is fixed in size, so callers must pass at most b2_maxPolygonVertices points;
    // polygon() splits larger hulls first.
    b2Vec2 v[b2_maxPolygonVertices];
    for (size_t i = 0; i < h.size(); ++i) v[i] = to_b2(h[i]);
    b2PolygonShape s;
    s.Set(v, int32(h.size()));
    add(s, density_scale, polygon_thickness(h));
  }
  void add(const b2Shape& shape, float density_scale, float thickness) {
    b2FixtureDef d = def_;
    d.shape = &shape;
    // CreateFixture clones the shape, so the caller's local shape may go out of scope afterwards.
    out_.push_back(body_->CreateFixture(&d));
    // Kept in step with out_: entry i is the density of fixture i.
    densities_.push_back(density_ * density_scale);
    // A min_extent_ of 0 means no thickness has been recorded yet, so the first positive one is
    // taken as it is.
    if (thickness > 0 && (min_extent_ == 0 || thickness < min_extent_)) min_extent_ = thickness;
  }

  b2Body* body_;
  const b2FixtureDef& def_;
  std::vector<b2Fixture*>& out_;
  std::vector<float>& densities_;
  float density_;
  float& min_extent_;
};

Vec2 rotate(Vec2 v, float deg) {
  float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

}  // namespace

// ---------------------------------------------------------------------------
// Collider2D

Collider2D::Collider2D() : serial_(detail::next_serial()) { tag_.collider = this; }
Collider2D::~Collider2D() = default;

const std::string& Collider2D::name() const { return node().name(); }
int Collider2D::layer() const { return node().layer(); }

void Collider2D::on_enable() {
  // world_ must be set before attach(), which returns at once without it.
  world_ = &scene()->system<PhysicsWorld>();
  world_->add_collider(*this);
  attach();
}

void Collider2D::on_disable() { leave_world(); }
void Collider2D::on_destroy() { leave_world(); }

// May run twice, for instance on disable and then on destroy: the second call finds no world and
// returns. Fixtures go before body_ is cleared, because destroy_fixtures uses body_ to mark its
// mass as out of date.
void Collider2D::leave_world() {
  if (!world_) return;
  destroy_fixtures();
  if (body_) {
    auto& v = body_->colliders_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    body_ = nullptr;
  }
  world_->remove_collider(*this);
  world_ = nullptr;
}

// The search begins at the collider's own node, so a body beside it wins over one on a parent.
// Bodies that are disabled, being removed or on an inactive node are passed over and the climb
// goes on.
RigidBody2D* Collider2D::find_body() const {
  for (const Node* n = &node(); n; n = n->parent()) {
    for (const auto& c : n->components()) {
      auto* rb = dynamic_cast<RigidBody2D*>(c.get());
      if (rb && rb->enabled() && !rb->removing_ && n->active_in_hierarchy()) return rb;
    }
  }
  return nullptr;
}

void Collider2D::attach() {
  if (!world_) return;
  RigidBody2D* rb = find_body();
  // The body enters the world first because create_fixtures places the fixtures on its Box2D body.
  if (rb) rb->enter_world();
  // Done while body_ still names the old body, so that the old one is woken and has its mass
  // recomputed.
  destroy_fixtures();
  if (rb != body_) {
    if (body_) {
      auto& v = body_->colliders_;
      v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    body_ = rb;
    if (rb) rb->colliders_.push_back(this);
  }
  create_fixtures();
}

// Unlike attach(), this keeps the current body and does not search the hierarchy again.
void Collider2D::rebuild() {
  if (!world_) return;
  destroy_fixtures();
  create_fixtures();
}

void Collider2D::shape_changed() { rebuild(); }

// Hashes the transform version and address of the nodes from this one up to, but not including,
// the body's node. Without a body the walk runs to the root.
uint64_t Collider2D::compute_chain_key() const {
  const Node* stop = body_ ? &body_->node() : nullptr;
  uint64_t h = 1469598103934665603ull;
  for (const Node* n = &node(); n && n != stop; n = n->parent()) {
    h = (h ^ n->transform_version()) * 1099511628211ull;
    h = (h ^ reinterpret_cast<uintptr_t>(n)) * 1099511628211ull;
  }
  return h;
}

// Appends to fixtures_ and fixture_density_ without clearing them, so callers run destroy_fixtures
// first.
void Collider2D::create_fixtures() {
  b2Body* b = body_ ? body_->body_ : world_->ground_;
  Affine2 to_body = node().world_matrix();
  if (body_) {
    const Node& bn = body_->node();
    // The body's pose has no scale, so scale stays in the shape's coordinates. For an unrotated
    // root body node at (5, 0) with scale 2, a collider offset of (1, 0) on that node is (7, 0) in
    // the world and (2, 0) in body space.
    to_body = detail::pose_matrix(bn.position().xy(), bn.rotation()).inverse() * to_body;
  }
  applied_layer_ = node().layer();
  chain_key_ = compute_chain_key();

  b2FixtureDef def;
  def.friction = friction_;
  def.restitution = bounciness_;
  def.isSensor = is_trigger_;
  def.density = 0;  // the body's mass is set from fixture_density_
  // The fixture points back at a member of this collider, which is how collider_of finds its
  // owner; the collider must therefore stay at the same address while its fixtures exist.
  def.userData.pointer = reinterpret_cast<uintptr_t>(&tag_);
  min_extent_ = 0;
  FixtureBuilder sink(b, def, fixtures_, fixture_density_, density_, min_extent_);
  build_shapes(sink, to_body);
  if (!body_ || body_->body_type_ != BodyType::Dynamic) wake_bodies_around();
  if (body_) {
    // Fixtures are created with density 0, so the body's mass has to be worked out again from the
    // recorded densities.
    body_->mass_dirty_ = true;
    if (body_->body_type_ != BodyType::Static) b->SetAwake(true);
  }
}

void Collider2D::wake_bodies_around() {
  // A static or kinematic shape that appears next to a sleeping body would otherwise
  // never meet it: Box2D only updates contacts that involve an awake body.
  struct Waker final : b2QueryCallback {
    bool ReportFixture(b2Fixture* f) override {
      if (f->GetBody()->GetType() == b2_dynamicBody) f->GetBody()->SetAwake(true);
      // Returning true lets the query go on to the next fixture.
      return true;
    }
  } waker;
  for (b2Fixture* f : fixtures_)
    for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
      b2AABB box;
      f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), i);
      // The query compares broad-phase boxes, so a body that is merely close may be woken as well.
      f->GetBody()->GetWorld()->QueryAABB(&waker, box);
    }
}

void Collider2D::destroy_fixtures() {
  if (fixtures_.empty()) return;
  // The body is taken from a fixture because body_ is null for colliders on the ground body.
  b2Body* b = fixtures_.front()->GetBody();
  for (b2Fixture* f : fixtures_) b->DestroyFixture(f);
  fixtures_.clear();
  fixture_density_.clear();
  if (body_) {
    body_->mass_dirty_ = true;
    if (body_->body_type_ != BodyType::Static) b->SetAwake(true);
  }
}

void Collider2D::apply_material() {
  for (b2Fixture* f : fixtures_) {
    f->SetFriction(friction_);
    f->SetRestitution(bounciness_);
  }
  if (fixtures_.empty()) return;
  // Box2D contacts keep their own mixed friction and restitution from when they were created, so
  // existing ones must be reset to pick up new values. One contact list is enough, as all the
  // fixtures share a body.
  for (b2ContactEdge* e = fixtures_.front()->GetBody()->GetContactList(); e; e = e->next) {
    b2Contact* c = e->contact;
    if (detail::collider_of(c->GetFixtureA()) == this || detail::collider_of(c->GetFixtureB()) == this) {
      c->ResetFriction();
      c->ResetRestitution();
    }
  }
}

void Collider2D::set_offset(Vec2 offset) {
  offset_ = offset;
  shape_changed();
}
void Collider2D::set_trigger(bool trigger) {
  if (trigger == is_trigger_) return;
  is_trigger_ = trigger;
  // Rebuilt rather than flipped, so contacts that began solid never end as sensors.
  shape_changed();
}
void Collider2D::set_repeats_layer(int layer) {
  if (layer == repeats_layer_) return;
  repeats_layer_ = layer;
  // Outside a world the value is just stored; there are no contacts to filter yet.
  if (world_) world_->refilter(*this);
}
void Collider2D::set_friction(float friction) {
  friction_ = friction;
  apply_material();
}
void Collider2D::set_bounciness(float bounciness) {
  bounciness_ = bounciness;
  apply_material();
}
void Collider2D::set_density(float density) {
  if (density == density_) return;
  density_ = density;
  // The sink multiplies density into fixture_density_ as it builds, so a new density needs a
  // rebuild.
  shape_changed();
}

bool Collider2D::overlap_point(Vec2 p) const {
  for (b2Fixture* f : fixtures_)
    if (detail::fixture_contains(f, to_b2(p))) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Shapes

void CircleCollider2D::describe(FieldTable<CircleCollider2D>& t) {
  describe_common(t);
  t.field("radius", &CircleCollider2D::radius_);
}
void CircleCollider2D::set_radius(float r) {
  radius_ = r;
  shape_changed();
}
void CircleCollider2D::build_shapes(ShapeSink& sink, const Affine2& m) const {
  // The lengths of the matrix's two axes are its scales. A circle can't become an ellipse, so the
  // larger one counts: radius 0.5 under scale (2, 3) becomes 1.5.
  float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  sink.circle(m.apply(offset_), radius_ * std::max(sx, sy));
}

void BoxCollider2D::describe(FieldTable<BoxCollider2D>& t) {
  describe_common(t);
  t.field("size", &BoxCollider2D::size_);
  t.field("angle", &BoxCollider2D::angle_);
}
void BoxCollider2D::set_size(Vec2 s) {
  size_ = s;
  shape_changed();
}
void BoxCollider2D::set_angle(float deg) {
  angle_ = deg;
  shape_changed();
}
// Overwrites offset, size and angle together and rebuilds once. From (0, 0) to (3, 4) the offset
// is (1.5, 2), the length 5 and the angle about 53 degrees.
void BoxCollider2D::set_segment(Vec2 a, Vec2 b, float thickness) {
  Vec2 d = b - a;
  offset_ = (a + b) * 0.5f;
  size_ = {d.length(), thickness};
  angle_ = std::atan2(d.y, d.x) * kRad2Deg;
  shape_changed();
}
void BoxCollider2D::build_shapes(ShapeSink& sink, const Affine2& m) const {
  Vec2 h = size_ * 0.5f;
  Vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
  // Corners go through the whole matrix, so uneven scale and shear show in the shape. A mirroring
  // matrix reverses their order, which the hull step in the sink puts right.
  for (Vec2& c : corners) c = m.apply(offset_ + rotate(c, angle_));
  sink.polygon(corners, 4);
}

void CapsuleCollider2D::describe(FieldTable<CapsuleCollider2D>& t) {
  describe_common(t);
  t.field("size", &CapsuleCollider2D::size_);
  t.enumeration("direction", &CapsuleCollider2D::direction_,
                {{"vertical", CapsuleDirection::Vertical}, {"horizontal", CapsuleDirection::Horizontal}});
  t.field("angle", &CapsuleCollider2D::angle_);
}
void CapsuleCollider2D::set_size(Vec2 s) {
  size_ = s;
  shape_changed();
}
void CapsuleCollider2D::set_direction(CapsuleDirection d) {
  direction_ = d;
  shape_changed();
}
void CapsuleCollider2D::set_angle(float deg) {
  angle_ = deg;
  shape_changed();
}
void CapsuleCollider2D::set_segment(Vec2 a, Vec2 b, float radius) {
  Vec2 d = b - a;
  offset_ = (a + b) * 0.5f;
  // The size includes the round ends, and build_shapes takes them off again. From (0, 0) to (4, 0)
  // with radius 0.5 the size is (5, 1); there half becomes 2.5 - 0.5 = 2, which leads back to the
  // two given points.
  size_ = {d.length() + 2 * radius, 2 * radius};
  direction_ = CapsuleDirection::Horizontal;
  angle_ = std::atan2(d.y, d.x) * kRad2Deg;
  shape_changed();
}
void CapsuleCollider2D::build_shapes(ShapeSink& sink, const Affine2& m) const {
  Vec2 c = m.apply(offset_);
  // u and v are the half extents after the matrix, so the radius follows the scale across the
  // capsule and the length the scale along it.
  Vec2 u = m.apply_vector(rotate({size_.x * 0.5f, 0}, angle_));
  Vec2 v = m.apply_vector(rotate({0, size_.y * 0.5f}, angle_));
  bool vertical = direction_ == CapsuleDirection::Vertical;
  float radius = vertical ? u.length() : v.length();
  Vec2 along = vertical ? v : u;
  float half = along.length() - radius;
  if (half <= b2_linearSlop) {
    // As wide as it is long: a circle.
    sink.circle(c, std::max(radius, along.length()));
    return;
  }
  Vec2 axis = along.normalized();
  sink.capsule(c - axis * half, c + axis * half, radius);
}

void PolygonCollider2D::describe(FieldTable<PolygonCollider2D>& t) {
  describe_common(t);
  t.field("points", &PolygonCollider2D::points_);
}
void PolygonCollider2D::set_points(std::vector<Vec2> points) {
  points_ = std::move(points);
  shape_changed();
}
void PolygonCollider2D::build_shapes(ShapeSink& sink, const Affine2& m) const {
  size_t n = points_.size();
  if (n < 3) return;
  std::vector<Vec2> p(n);
  for (size_t i = 0; i < n; ++i) p[i] = m.apply(points_[i] + offset_);
  float area = 0;
  for (size_t i = 0; i < n; ++i) area += Vec2::cross(p[i], p[(i + 1) % n]);
  // The convexity and ear tests below expect counter-clockwise order. The sign is taken after the
  // matrix, so mirrored nodes are covered too.
  if (area < 0) std::reverse(p.begin(), p.end());
  bool convex = true;
  for (size_t i = 0; i < n && convex; ++i)
    if (cross3(p[i], p[(i + 1) % n], p[(i + 2) % n]) < -1e-7f) convex = false;
  if (convex) {
    sink.polygon(p.data(), int(n));
    return;
  }
  // Concave: ear clipping into triangles.
  std::vector<size_t> idx(n);
  for (size_t i = 0; i < n; ++i) idx[i] = i;
  // Each pass clips one ear or leaves the loop, and the guard puts a fixed upper bound on the
  // passes.
  size_t guard = 0;
  while (idx.size() > 3 && guard++ < n * n) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      size_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
      // A corner that bends inward or is flat can't be an ear.
      if (cross3(p[ia], p[ib], p[ic]) <= 0) continue;
      bool inside = false;
      for (size_t j : idx) {
        if (j == ia || j == ib || j == ic) continue;
        // A point on the triangle's border counts as inside, so such an ear is left for a later
        // pass.
        if (cross3(p[ia], p[ib], p[j]) >= 0 && cross3(p[ib], p[ic], p[j]) >= 0 && cross3(p[ic], p[ia], p[j]) >= 0) {
          inside = true;
          break;
        }
      }
      if (inside) continue;
      Vec2 tri[3] = {p[ia], p[ib], p[ic]};
      sink.polygon(tri, 3);
      // Cutting the tip joins its two neighbours. A 5-point outline loses two ears this way and
      // ends in the triangle below, three pieces in all.
      idx.erase(idx.begin() + long(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // self-intersecting outline: keep what was clipped
  }
  // If clipping stopped early, more than three points remain and that remainder gets no shape.
  if (idx.size() == 3) {
    Vec2 tri[3] = {p[idx[0]], p[idx[1]], p[idx[2]]};
    sink.polygon(tri, 3);
  }
}

void EdgeCollider2D::describe(FieldTable<EdgeCollider2D>& t) {
  describe_common(t);
  t.field("points", &EdgeCollider2D::points_);
}
void EdgeCollider2D::set_points(std::vector<Vec2> points) {
  points_ = std::move(points);
  shape_changed();
}
// n points give n - 1 edges, and fewer than two give none. The last point is not joined to the
// first, so a closed outline has to repeat its first point.
void EdgeCollider2D::build_shapes(ShapeSink& sink, const Affine2& m) const {
  for (size_t i = 0; i + 1 < points_.size(); ++i)
    sink.edge(m.apply(points_[i] + offset_), m.apply(points_[i + 1] + offset_));
}

}  // namespace mnau::platform
