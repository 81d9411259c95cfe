#include "platform/pathline/path_geometry.h"

#include <algorithm>
#include <cmath>

namespace mnau::platform {
namespace {

constexpr float kSamePoint = 1e-4f;

Vec2 left_of(Vec2 d) { return {-d.y, d.x}; }
Vec2 rotated(Vec2 v, float rad) {
  float c = std::cos(rad), s = std::sin(rad);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Centripetal Hermite tangents of the segment p1 -> p2, already scaled to its knot span.
void tangents(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, Vec2& m1, Vec2& m2) {
  auto knot = [](Vec2 a, Vec2 b) { return std::max(std::sqrt((b - a).length()), 1e-3f); };
  float d0 = knot(p0, p1), d1 = knot(p1, p2), d2 = knot(p2, p3);
  m1 = ((p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1) * d1;
  m2 = ((p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2) * d1;
}

Vec2 hermite(Vec2 p1, Vec2 m1, Vec2 p2, Vec2 m2, float t) {
  float t2 = t * t, t3 = t2 * t;
  return p1 * (2 * t3 - 3 * t2 + 1) + m1 * (t3 - 2 * t2 + t) + p2 * (-2 * t3 + 3 * t2) + m2 * (t3 - t2);
}

void drop_duplicates(std::span<const Vec2> in, bool closed, std::vector<Vec2>& out) {
  out.clear();
  out.reserve(in.size());
  for (Vec2 p : in)
    if (out.empty() || (p - out.back()).length_squared() > kSamePoint * kSamePoint) out.push_back(p);
  if (closed)
    while (out.size() > 1 && (out.back() - out.front()).length_squared() <= kSamePoint * kSamePoint) out.pop_back();
}

class Emitter {
 public:
  // u = arc length * inv_len (0..1 along the path), v across the width.
  Emitter(StripMesh& m, Color color, float inv_len, float inv_w) : m_(m), color_(color), inv_len_(inv_len), inv_w_(inv_w) {}
  uint32_t add(Vec2 p, float u, float v) {
    m_.positions.push_back(p);
    m_.uvs.push_back({clamp01(u), v});
    m_.colors.push_back(color_);
    return static_cast<uint32_t>(m_.positions.size() - 1);
  }
  // uv from an offset o around a centre at arc length s with tangent t and left normal n.
  uint32_t add_around(Vec2 centre, Vec2 o, float s, Vec2 t, Vec2 n) {
    return add(centre + o, (s + Vec2::dot(o, t)) * inv_len_, 0.5f + Vec2::dot(o, n) * inv_w_);
  }
  void tri(uint32_t a, uint32_t b, uint32_t c) {
    m_.indices.push_back(a);
    m_.indices.push_back(b);
    m_.indices.push_back(c);
  }
  float inv_len() const { return inv_len_; }

 private:
  StripMesh& m_;
  Color color_;
  float inv_len_, inv_w_;
};

struct Pair {
  uint32_t left = 0, right = 0;
};

int pieces_for(float angle, int round_segments) {
  const int full_turn = std::max(round_segments, 4);
  float step = 2 * kPi / static_cast<float>(full_turn);
  // At most a full turn, clamped as a float (NaN to one piece): a cast first is undefined
  // for a huge angle.
  float pieces = std::ceil(std::fabs(angle) / step - 1e-4f);
  return pieces >= 1 ? static_cast<int>(std::min(pieces, static_cast<float>(full_turn))) : 1;
}

// Arc points around centre from direction `from` turning by `angle` (signed), every one
// on the strip's edge (v = edge_v) so the texture's border runs round the arc.
void edge_arc(Emitter& e, Vec2 centre, Vec2 from, float angle, int pieces, float hw, float s, Vec2 t, float edge_v,
              std::vector<uint32_t>& out) {
  out.clear();
  float c = std::cos(angle / static_cast<float>(pieces)), sn = std::sin(angle / static_cast<float>(pieces));
  Vec2 dir = from;
  for (int k = 0; k <= pieces; ++k) {
    Vec2 o = dir * hw;
    out.push_back(e.add(centre + o, (s + Vec2::dot(o, t)) * e.inv_len(), edge_v));
    dir = {dir.x * c - dir.y * sn, dir.x * sn + dir.y * c};
  }
}

// A round cap: half a disc around centre, from `from` turning by pi counter-clockwise.
void cap(Emitter& e, Vec2 centre, Vec2 from, int pieces, float hw, float s, Vec2 t, Vec2 n, std::vector<uint32_t>& arc) {
  uint32_t c = e.add(centre, s * e.inv_len(), 0.5f);
  arc.clear();
  for (int k = 0; k <= pieces; ++k) {
    Vec2 dir = rotated(from, kPi * static_cast<float>(k) / static_cast<float>(pieces));
    arc.push_back(e.add_around(centre, dir * hw, s, t, n));
  }
  for (size_t k = 0; k + 1 < arc.size(); ++k) e.tri(c, arc[k], arc[k + 1]);
}

void quad(Emitter& e, Pair from, Pair to) {
  e.tri(from.left, from.right, to.right);
  e.tri(from.left, to.right, to.left);
}

// The vertices where the segment coming in along a meets the one going out along b at
// p: the end pair of the incoming quad and the start pair of the outgoing one. A turn
// wider than one arc piece gets a round join on its outer side, fanned from the inner
// corner point. Without the fan only the incoming pair is made (the seam of a loop).
void joint(Emitter& e, Vec2 p, Vec2 a, Vec2 b, float len_in, float len_out, float s, float hw, int round_segments,
           bool with_fan, Pair& in, Pair& out, std::vector<uint32_t>& arc) {
  Vec2 na = left_of(a), nb = left_of(b);
  float angle = std::atan2(Vec2::cross(a, b), Vec2::dot(a, b));
  Vec2 nm = (na + nb).normalized();
  if (nm.length_squared() == 0) nm = a;  // full reversal
  Vec2 tm{nm.y, -nm.x};
  float cos_half = std::max(Vec2::dot(nm, na), 1e-3f);
  float miter = hw / cos_half;
  float u = s * e.inv_len();
  int pieces = pieces_for(angle, round_segments);
  if (pieces <= 1) {
    // Gentle turn: one shared pair on the miter.
    in = out = Pair{e.add(p + nm * miter, u, 1), e.add(p - nm * miter, u, 0)};
    return;
  }
  // On a sharp turn the inner corner would run far beyond a short neighbour segment;
  // keep it near the joint so the strip does not fold over itself.
  float shortest = std::min(len_in, len_out);
  float inner_len = std::min(miter, std::sqrt(hw * hw + shortest * shortest));
  bool turns_left = angle > 0;
  uint32_t inner = e.add(turns_left ? p + nm * inner_len : p - nm * inner_len, u, turns_left ? 1.0f : 0.0f);
  Vec2 from = turns_left ? -na : na;
  float edge_v = turns_left ? 0.0f : 1.0f;
  if (!with_fan) {
    Vec2 o = from * hw;
    uint32_t outer = e.add(p + o, (s + Vec2::dot(o, tm)) * e.inv_len(), edge_v);
    in = turns_left ? Pair{inner, outer} : Pair{outer, inner};
    return;
  }
  edge_arc(e, p, from, angle, pieces, hw, s, tm, edge_v, arc);
  for (size_t k = 0; k + 1 < arc.size(); ++k) e.tri(inner, arc[k], arc[k + 1]);
  if (turns_left) {
    in = {inner, arc.front()};
    out = {inner, arc.back()};
  } else {
    in = {arc.front(), inner};
    out = {arc.back(), inner};
  }
}

}  // namespace

Vec2 catmull_rom(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
  Vec2 m1, m2;
  tangents(p0, p1, p2, p3, m1, m2);
  return hermite(p1, m1, p2, m2, t);
}

void smooth_path(std::span<const Vec2> points, bool closed, int subdivisions, std::vector<Vec2>& out) {
  drop_duplicates(points, closed, out);
  size_t n = out.size();
  if (subdivisions <= 1 || n < 2) return;
  if (closed && n < 3) closed = false;
  std::vector<Vec2> src;
  src.swap(out);
  out.reserve(n * static_cast<size_t>(subdivisions) + 1);
  size_t segments = closed ? n : n - 1;
  auto at = [&](long i) -> Vec2 {
    long sn = static_cast<long>(n);
    if (closed) return src[static_cast<size_t>(((i % sn) + sn) % sn)];
    // Mirrored phantom points give open ends a tangent along their segment.
    if (i < 0) return src[0] * 2 - src[1];
    if (i >= sn) return src[n - 1] * 2 - src[n - 2];
    return src[static_cast<size_t>(i)];
  };
  for (size_t seg = 0; seg < segments; ++seg) {
    long i = static_cast<long>(seg);
    Vec2 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    Vec2 m1, m2;
    tangents(p0, p1, p2, p3, m1, m2);
    out.push_back(p1);
    for (int k = 1; k < subdivisions; ++k)
      out.push_back(hermite(p1, m1, p2, m2, static_cast<float>(k) / static_cast<float>(subdivisions)));
  }
  if (!closed) out.push_back(src[n - 1]);
}

void build_strip(std::span<const Vec2> path, bool closed, const StripStyle& style, StripMesh& out) {
  out.clear();
  thread_local std::vector<Vec2> pts;
  thread_local std::vector<Vec2> dirs;
  thread_local std::vector<float> lens;
  thread_local std::vector<uint32_t> arc;
  drop_duplicates(path, closed, pts);
  size_t n = pts.size();
  if (n == 0) return;
  float width = std::max(style.width, 1e-6f);
  float hw = width * 0.5f;
  int half = std::max(2, style.round_segments / 2);
  if (n == 1) {
    // A dot: two caps back to back, the texture square laid over it.
    Emitter e(out, style.color, 1.0f / width, 1.0f / width);
    cap(e, pts[0], {0, 1}, half, hw, hw, {1, 0}, {0, 1}, arc);
    cap(e, pts[0], {0, -1}, half, hw, hw, {1, 0}, {0, 1}, arc);
    return;
  }
  if (closed && n < 3) closed = false;
  size_t m = closed ? n : n - 1;
  dirs.resize(m);
  lens.resize(m);
  for (size_t i = 0; i < m; ++i) {
    Vec2 d = pts[(i + 1) % n] - pts[i];
    lens[i] = d.length();
    dirs[i] = d / lens[i];
    out.length += lens[i];
  }
  Emitter e(out, style.color, 1.0f / out.length, 1.0f / width);
  out.positions.reserve(n * 4 + static_cast<size_t>(half) * 2 + 4);
  out.uvs.reserve(out.positions.capacity());
  out.colors.reserve(out.positions.capacity());
  out.indices.reserve(n * 12 + static_cast<size_t>(half) * 6);

  Pair prev, in, next;
  float s = 0;
  if (!closed) {
    Vec2 n0 = left_of(dirs[0]);
    cap(e, pts[0], n0, half, hw, 0, dirs[0], n0, arc);
    prev = {arc.front(), arc.back()};
    for (size_t j = 1; j + 1 < n; ++j) {
      s += lens[j - 1];
      joint(e, pts[j], dirs[j - 1], dirs[j], lens[j - 1], lens[j], s, hw, style.round_segments, true, in, next, arc);
      quad(e, prev, in);
      prev = next;
    }
    s += lens[m - 1];
    Vec2 nl = left_of(dirs[m - 1]);
    cap(e, pts[n - 1], -nl, half, hw, s, dirs[m - 1], nl, arc);
    quad(e, prev, {arc.back(), arc.front()});
    return;
  }
  joint(e, pts[0], dirs[m - 1], dirs[0], lens[m - 1], lens[0], 0, hw, style.round_segments, true, in, prev, arc);
  for (size_t j = 1; j < n; ++j) {
    s += lens[j - 1];
    joint(e, pts[j], dirs[j - 1], dirs[j], lens[j - 1], lens[j], s, hw, style.round_segments, true, in, next, arc);
    quad(e, prev, in);
    prev = next;
  }
  s += lens[m - 1];
  // The closing quad ends on its own copy of the first joint, so u runs on past the seam.
  joint(e, pts[0], dirs[m - 1], dirs[0], lens[m - 1], lens[0], s, hw, style.round_segments, false, in, next, arc);
  quad(e, prev, in);
}

}  // namespace mnau::platform
