#pragma once
// Game time: scaled and unscaled frame durations, the fixed step and its accumulator,
// the time scale and the time since the running scene was loaded.
#include <cstdint>

namespace mnau::platform {

class Time {
 public:
  static constexpr double kFixedStep = 1.0 / 60.0;
  // Frames longer than this many fixed steps drop the rest, so a slow frame cannot
  // snowball into ever more physics work. A frame after a planned wait may allow more.
  static constexpr int kMaxStepsPerFrame = 8;

  // Scaled duration of the current frame; inside a fixed step, the fixed duration.
  float delta() const { return static_cast<float>(in_fixed_step_ ? fixed_delta() : delta_); }
  float unscaled_delta() const { return static_cast<float>(unscaled_delta_); }
  float fixed_delta() const { return static_cast<float>(kFixedStep); }
  float time_scale() const { return static_cast<float>(time_scale_); }
  void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }
  // Scaled seconds since start-up (advanced by fixed steps inside them).
  double time() const { return time_; }
  double unscaled_time() const { return unscaled_time_; }
  double time_since_scene_load() const { return time_ - scene_load_time_; }
  uint64_t frame_count() const { return frame_count_; }
  bool in_fixed_step() const { return in_fixed_step_; }

  // --- driven by the engine ---
  void begin_frame(double unscaled_dt, int max_steps = kMaxStepsPerFrame) {
    max_steps_ = max_steps;
    unscaled_delta_ = unscaled_dt;
    delta_ = unscaled_dt * time_scale_;
    unscaled_time_ += unscaled_dt;
    accumulator_ += delta_;
  }
  // True while another fixed step is due this frame.
  bool take_fixed_step(int steps_done) {
    if (accumulator_ + 1e-9 < kFixedStep) return false;
    if (steps_done >= max_steps_) {
      accumulator_ = 0;
      return false;
    }
    accumulator_ -= kFixedStep;
    if (accumulator_ < 0) accumulator_ = 0;
    return true;
  }
  void set_in_fixed_step(bool v) { in_fixed_step_ = v; }
  void end_frame_time() {
    time_ += delta_;
    ++frame_count_;
  }
  void mark_scene_loaded() { scene_load_time_ = time_; }

 private:
  double delta_ = 0, unscaled_delta_ = 0, time_scale_ = 1;
  double time_ = 0, unscaled_time_ = 0, scene_load_time_ = 0;
  double accumulator_ = 0;
  int max_steps_ = kMaxStepsPerFrame;
  bool in_fixed_step_ = false;
  uint64_t frame_count_ = 0;
};

}  // namespace mnau::platform
