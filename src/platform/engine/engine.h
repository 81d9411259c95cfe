#pragma once
// The engine: owns time, random numbers, input, the scene manager and the engine
// modules (tweens, rendering, audio, ...) and runs one frame in the fixed order:
// input, fixed steps (components, scene systems, queued callbacks), every-frame
// calls, modules (tweens and timers), after-frame calls, rendering, end of frame
// (destroys, scene switches).
#include <filesystem>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/input.h"
#include "platform/engine/random.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"

namespace mnau::platform {

class Component;
class Node;

struct EngineConfig {
  std::filesystem::path assets_dir = "assets";
  std::filesystem::path data_dir;  // empty: the platform's user data folder
  uint64_t seed = 1;
  bool headless = false;
};

// A global part of the engine with hooks into the frame.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void frame_begin() {}
  // After the components' every-frame calls (tweens and timers run here).
  virtual void update(float /*scaled_dt*/, float /*unscaled_dt*/) {}
  // After the components' after-frame calls.
  virtual void late_update() {}
  virtual void render() {}
  virtual void end_of_frame() {}
  // A scene is about to be cleared (single-mode load) or has just become live.
  virtual void scene_unloading(Scene&) {}
  virtual void scene_loaded(Scene&) {}
  // Real seconds until this module needs a frame to keep time (a timer comes due, a
  // tween starts or ends); 0: at once; kNotDue: nothing of its own.
  // A window host that waits while the screen stands still asks the engine for the
  // least of these.
  virtual double due_in(double /*time_scale*/) const { return kNotDue; }
  static constexpr double kNotDue = 1e30;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine the game runs in (the most recently created one that still exists).
  static Engine& current();
  static Engine* current_or_null();

  const EngineConfig& config() const { return config_; }
  Time& time() { return time_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  SceneManager& scenes() { return *scenes_; }

  template <class T>
  T& add_module(std::unique_ptr<T> m) {
    T& ref = *m;
    modules_.push_back({std::type_index(typeid(T)), std::move(m)});
    return ref;
  }
  template <class T>
  T* module() const {
    for (auto& [type, m] : modules_)
      if (type == std::type_index(typeid(T))) return static_cast<T*>(m.get());
    for (auto& [type, m] : modules_)
      if (auto* t = dynamic_cast<T*>(m.get())) return t;
    return nullptr;
  }

  // Runs one frame of unscaled_dt seconds, with at most max_steps fixed steps.
  void frame(double unscaled_dt, int max_steps = Time::kMaxStepsPerFrame);
  // Runs frames of the fixed step until seconds of unscaled time have passed.
  void run_for(double seconds);
  // Real seconds until the engine has work that keeps time: 0 while components still
  // wait for their first frame or a scene switch is pending, else the least due_in()
  // of the modules (EngineModule::kNotDue when none has any).
  double due_in() const;

  // --- used by nodes and components ---
  void register_enabled(Component& c);
  void unregister_enabled(Component& c);
  void queue_start(Component& c);
  void queue_destroy(Node& n);
  void queue_destroy(Component& c);
  // Destroys everything queued so far (end of frame, scene loads).
  void flush_destroys();

 private:
  void run_pending_starts();
  template <class F>
  void for_each_enabled(F&& f);
  void compact_enabled();

  EngineConfig config_;
  Time time_;
  Random random_;
  Input input_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::pair<std::type_index, std::unique_ptr<EngineModule>>> modules_;
  std::vector<Component*> enabled_;  // nullptr marks a removed slot until compaction
  size_t enabled_holes_ = 0;
  std::vector<Ref<Component>> pending_start_;
  std::vector<Ref<Node>> destroy_nodes_;
  std::vector<Ref<Component>> destroy_components_;
  Engine* previous_current_ = nullptr;
  friend class SceneManager;
};

}  // namespace mnau::platform
