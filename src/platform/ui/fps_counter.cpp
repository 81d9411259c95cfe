/*
 * Measures the frame rate by counting updates over unscaled time and renewing the text once per
 * interval. Enabled counters sit in a shared list, from which the ones without a label are picked
 * for drawing.
 */
#include "platform/ui/fps_counter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/engine.h"
#include "platform/ui/label.h"

namespace mnau::platform {
namespace {
std::vector<FpsCounter*>& enabled_counters() {
  static std::vector<FpsCounter*> v;
  return v;
}
}  // namespace

void FpsCounter::describe(FieldTable<FpsCounter>& t) {
  t.field("update_interval", &FpsCounter::update_interval)
      .field("font_size", &FpsCounter::font_size)
      .field("color", &FpsCounter::color)
      .field("label", &FpsCounter::label);
}

void FpsCounter::on_enable() {
  elapsed_ = 0;
  frames_ = 0;
  enabled_counters().push_back(this);
}
void FpsCounter::on_disable() { std::erase(enabled_counters(), this); }

std::vector<FpsCounter*> FpsCounter::drawn_by_itself(const Engine* engine) {
  std::vector<FpsCounter*> out;
  for (FpsCounter* c : enabled_counters())
    if (c->engine() == engine && !c->label) out.push_back(c);
  return out;
}

void FpsCounter::update() {
  Engine* e = engine();
  if (!e) return;
  elapsed_ += e->time().unscaled_delta();
  ++frames_;
  // The floor of 0.05 seconds keeps a zero or negative interval from renewing the text every
  // frame. 30 frames in 0.5 seconds read as 60 FPS.
  if (elapsed_ >= std::max(0.05f, update_interval)) {
    fps_ = static_cast<float>(frames_ / elapsed_);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f FPS", static_cast<double>(fps_));
    text_ = buf;
    elapsed_ = 0;
    frames_ = 0;
  }
  // Sent on every update, so a label set between renewals gets the current text at once.
  if (Label* l = label.get()) l->set_text(text_);
}

}  // namespace mnau::platform
