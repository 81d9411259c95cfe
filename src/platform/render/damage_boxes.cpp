#include "platform/render/damage_boxes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mnau::platform {

namespace {

// Boxes nearer than this are drawn as one: each box costs a pass over every draw call.
constexpr float kNear = 32;

RectF unite(const RectF& a, const RectF& b) {
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

bool near(const RectF& a, const RectF& b) {
  return a.x <= b.x + b.w + kNear && b.x <= a.x + a.w + kNear && a.y <= b.y + b.h + kNear &&
         b.y <= a.y + a.h + kNear;
}

float area_of(const RectF& r) { return r.w * r.h; }

}  // namespace

DamageBoxes::DamageBoxes(float screen_w, float screen_h, int max_boxes)
    : w_(screen_w), h_(screen_h), max_boxes_(std::max(1, max_boxes)) {}

void DamageBoxes::add(const RectF& r) {
  if (!(r.w > 0 && r.h > 0)) return;
  float x0 = std::max(0.0f, std::floor(r.x) - 1), y0 = std::max(0.0f, std::floor(r.y) - 1);
  float x1 = std::min(w_, std::ceil(r.x + r.w) + 1), y1 = std::min(h_, std::ceil(r.y + r.h) + 1);
  if (!(x1 > x0 && y1 > y0)) return;
  boxes_.push_back({x0, y0, x1 - x0, y1 - y0});
  merge_close();
  if (static_cast<int>(boxes_.size()) > max_boxes_) merge_to_limit();
}

void DamageBoxes::merge_close() {
  // The newest box may now reach others, and their union further ones.
  for (bool merged = true; merged;) {
    merged = false;
    RectF& last = boxes_.back();
    for (size_t i = 0; i + 1 < boxes_.size(); ++i) {
      if (!near(boxes_[i], last)) continue;
      last = unite(boxes_[i], last);
      boxes_.erase(boxes_.begin() + static_cast<long>(i));
      merged = true;
      break;
    }
  }
}

void DamageBoxes::merge_to_limit() {
  while (static_cast<int>(boxes_.size()) > max_boxes_) {
    size_t best_a = 0, best_b = 1;
    float best = std::numeric_limits<float>::max();
    for (size_t a = 0; a < boxes_.size(); ++a)
      for (size_t b = a + 1; b < boxes_.size(); ++b) {
        float growth = area_of(unite(boxes_[a], boxes_[b])) - area_of(boxes_[a]) - area_of(boxes_[b]);
        if (growth < best) best = growth, best_a = a, best_b = b;
      }
    boxes_[best_a] = unite(boxes_[best_a], boxes_[best_b]);
    boxes_.erase(boxes_.begin() + static_cast<long>(best_b));
    // The union may now overlap a third box; they stay apart, overlap only costs pixels.
  }
}

float DamageBoxes::area() const {
  float a = 0;
  for (const RectF& b : boxes_) a += area_of(b);
  return a;
}

}  // namespace mnau::platform
