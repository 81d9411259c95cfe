/*
 * Turns a press or drag into a number within a range and moves two nodes to show it. Pointer
 * events become a fraction of the travel area's width in set_from_screen, which hands the matching
 * value to set_value; callers go through set_value as well, so clamping and rounding apply to
 * both. refresh_visuals then turns the stored value back into a fraction and sets the anchors,
 * before any listener is called.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace mnau::platform {

void Slider::describe(FieldTable<Slider>& t) {
  t.field("min_value", &Slider::min_value)
      .field("max_value", &Slider::max_value)
      .field("whole_numbers", &Slider::whole_numbers)
      .field("interactable", &Slider::interactable)
      .field("value", &Slider::value_)
      .field("handle", &Slider::handle)
      .field("fill", &Slider::fill);
}

void Slider::set_range(float min, float max) {
  min_value = min;
  max_value = max;
  set_value(value_, false);
}

void Slider::set_value(float v, bool notify) {
  float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
  // clamp would let NaN through, and since NaN differs even from itself, every later call would
  // look like a change. Infinities of either sign become the low bound too.
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (whole_numbers) v = std::round(v);
  bool changed = v != value_;
  value_ = v;
  refresh_visuals();
  if (changed && notify) {
    // Looping over a copy lets a listener add or remove listeners meanwhile.
    auto ls = listeners_;
    for (auto& [id, l] : ls) l(value_);
  }
}

float Slider::normalized_value() const {
  float span = max_value - min_value;
  // A reversed range works too: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75.
  return span == 0 ? 0 : clamp01((value_ - min_value) / span);
}

int Slider::add_listener(std::function<void(float)> l) {
  listeners_.emplace_back(next_listener_, std::move(l));
  return next_listener_++;
}
void Slider::remove_listener(int id) {
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void Slider::refresh_visuals() {
  float t = normalized_value();
  if (Node* h = handle.get())
    if (auto* rt = h->get_component<RectTransform>()) {
      rt->anchor_min.x = rt->anchor_max.x = t;
      h->set_anchored_position({0, h->anchored_position().y});
    }
  if (Node* f = fill.get())
    if (auto* rt = f->get_component<RectTransform>()) rt->anchor_max.x = t;
}

void Slider::set_from_screen(Vec2 screen) {
  if (!interactable) return;
  // Along the handle's travel (its parent) when there is a handle, else the slider.
  Node* area = handle && handle->parent() ? handle->parent() : &node();
  UiPlacement p = UiLayout::placement(*area);
  if (p.rect.size.x <= 0) return;
  float t = clamp01((p.from_screen(screen).x - p.rect.min.x) / p.rect.size.x);
  set_value(min_value + (max_value - min_value) * t);
}

void Slider::on_pointer_down(const PointerEvent& e) { set_from_screen(e.screen_position); }
void Slider::on_drag(const DragEvent& e) { set_from_screen(e.screen_position); }

}  // namespace mnau::platform
