// Shape tests that know about rounded polygons.
#include <cmath>

#include "platform/physics/box2d_bridge.h"

namespace mnau::platform::detail {

namespace {

// Distance between the point and the polygon's core (0 inside).
float core_distance(const b2PolygonShape& poly, const b2Transform& xf, const b2Vec2& p) {
  b2Vec2 local = b2MulT(xf, p);
  float best = b2_maxFloat;
  bool inside = true;
  for (int32 i = 0; i < poly.m_count; ++i) {
    const b2Vec2& a = poly.m_vertices[i];
    const b2Vec2& b = poly.m_vertices[(i + 1) % poly.m_count];
    if (b2Dot(poly.m_normals[i], local - a) > 0) inside = false;
    b2Vec2 e = b - a;
    float t = b2Clamp(b2Dot(local - a, e) / b2Max(b2Dot(e, e), b2_epsilon), 0.0f, 1.0f);
    best = b2Min(best, b2Distance(local, a + t * e));
  }
  return inside ? 0.0f : best;
}

// Entering hit of a ray (p1 + t (p2 - p1), t in [0, max]) with a circle.
bool ray_circle(const b2Vec2& c, float r, const b2Vec2& p1, const b2Vec2& d, float max, float* t) {
  b2Vec2 s = p1 - c;
  float a = b2Dot(d, d), b = b2Dot(s, d), k = b2Dot(s, s) - r * r;
  if (a < b2_epsilon || k < 0) return false;  // starting inside: not an entering hit
  float disc = b * b - a * k;
  if (disc < 0) return false;
  float hit = (-b - std::sqrt(disc)) / a;
  if (hit < 0 || hit > max) return false;
  *t = hit;
  return true;
}

}  // namespace

bool fixture_contains(const b2Fixture* f, const b2Vec2& p) {
  const b2Shape* s = f->GetShape();
  if (!is_rounded(s)) return f->TestPoint(p);
  const auto* poly = static_cast<const b2PolygonShape*>(s);
  return core_distance(*poly, f->GetBody()->GetTransform(), p) <= poly->m_radius;
}

bool fixture_ray_cast(const b2Fixture* f, int child, const b2RayCastInput& in, b2RayCastOutput* out) {
  const b2Shape* s = f->GetShape();
  if (!is_rounded(s)) return f->RayCast(out, in, child);
  // The outline of a rounded polygon: each face pushed out by the radius, and a circle
  // at each corner.
  const auto* poly = static_cast<const b2PolygonShape*>(s);
  const b2Transform& xf = f->GetBody()->GetTransform();
  b2Vec2 p1 = b2MulT(xf, in.p1), p2 = b2MulT(xf, in.p2), d = p2 - p1;
  float r = poly->m_radius, best = b2_maxFloat;
  b2Vec2 normal(0, 0);
  for (int32 i = 0; i < poly->m_count; ++i) {
    const b2Vec2& n = poly->m_normals[i];
    float dn = b2Dot(d, n);
    if (dn < 0) {
      b2Vec2 a = poly->m_vertices[i] + r * n;
      b2Vec2 b = poly->m_vertices[(i + 1) % poly->m_count] + r * n;
      float t = b2Dot(a - p1, n) / dn;
      if (t >= 0 && t <= in.maxFraction && t < best) {
        b2Vec2 q = p1 + t * d, e = b - a;
        float u = b2Dot(q - a, e);
        if (u >= 0 && u <= b2Dot(e, e)) {
          best = t;
          normal = n;
        }
      }
    }
    float t;
    if (ray_circle(poly->m_vertices[i], r, p1, d, in.maxFraction, &t) && t < best) {
      best = t;
      normal = p1 + t * d - poly->m_vertices[i];
      normal.Normalize();
    }
  }
  if (best == b2_maxFloat) return false;
  out->fraction = best;
  out->normal = b2Mul(xf.q, normal);
  return true;
}

void shape_mass(const b2Shape* s, float density, b2MassData* md) {
  if (!is_rounded(s)) {
    s->ComputeMass(md, density);
    return;
  }
  // A capsule along the core's long axis, the core's thickness counted in its radius.
  const auto* poly = static_cast<const b2PolygonShape*>(s);
  // Long axis and extents in the core's own frame (it is a thin rectangle).
  b2Vec2 e0 = poly->m_vertices[1] - poly->m_vertices[0];
  b2Vec2 e1 = poly->m_vertices[2] - poly->m_vertices[1];
  float l0 = e0.Length(), l1 = e1.Length();
  float length = b2Max(l0, l1), thick = b2Min(l0, l1);
  float r = poly->m_radius + 0.5f * thick;
  float l = b2Max(length - thick, 0.0f);  // between the cap centres
  b2Vec2 c = poly->m_centroid;
  float m_rect = density * 2 * r * l;
  float m_half = density * 0.5f * b2_pi * r * r;
  float dc = 4 * r / (3 * b2_pi);
  float i_center = m_rect * (l * l + 4 * r * r) / 12 + 2 * m_half * (0.5f * r * r + 0.25f * l * l + l * dc);
  md->mass = m_rect + 2 * m_half;
  md->center = c;
  md->I = i_center + md->mass * b2Dot(c, c);
}

}  // namespace mnau::platform::detail
