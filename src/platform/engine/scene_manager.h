#pragma once
// Scene loading. A single-mode load replaces every object except those marked to
// survive loads (kept in the persistent scene). A background load prepares the scene
// while the current one runs and holds its activation until allowed; activation then
// happens at the end of that frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/scene.h"

namespace mnau::platform {

class Engine;

class SceneLoad {
 public:
  // 0.9 while prepared and held, 1 when activated.
  float progress() const { return done_ ? 1.0f : (prepared_ ? 0.9f : 0.0f); }
  bool is_done() const { return done_; }
  bool allow_activation = true;
  const std::string& scene_name() const { return name_; }

 private:
  friend class SceneManager;
  std::string name_;
  bool prepared_ = false;
  bool done_ = false;
  std::unique_ptr<Scene> scene_;
};

class SceneManager {
 public:
  // Builds the (not yet live) scene of that name; the resources module provides it.
  using Builder = std::function<std::unique_ptr<Scene>(Engine&, const std::string& name)>;

  explicit SceneManager(Engine& engine);
  ~SceneManager();

  void set_builder(Builder b) { builder_ = std::move(b); }

  Scene& active() { return *active_; }
  Scene& persistent() { return *persistent_; }

  // Loads now, replacing the active scene (used at start-up and by tests).
  void load_now(const std::string& name);
  // Loads at the end of this frame.
  void load(const std::string& name);
  // Prepares the scene at the end of this frame; it activates at the end of the first
  // frame in which allow_activation is true.
  std::shared_ptr<SceneLoad> load_in_background(const std::string& name);

  // Moves a root object of the active scene into the persistent scene.
  void keep_across_loads(Node& root);

  // Object at a path from a scene root, in the active scene, then the persistent one.
  Node* find(std::string_view path) const;
  // First object with this exact name anywhere (active scene first).
  Node* find_by_name(std::string_view name) const;

  // A load or an allowed background activation waits for the end of a frame.
  bool switch_pending() const;

  // The run ends with this frame: a background load not prepared yet is left so (no
  // later frame could show it, and building it is the bulk of a short run's time).
  void end_with_this_frame() { ending_ = true; }

  // --- driven by the engine ---
  void end_of_frame();
  template <class F>
  void for_each_live_scene(F&& f) {
    f(*active_);
    f(*persistent_);
  }

 private:
  void activate(std::unique_ptr<Scene> scene);
  std::unique_ptr<Scene> build(const std::string& name);

  Engine& engine_;
  Builder builder_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::string pending_load_;
  std::vector<std::shared_ptr<SceneLoad>> background_;
  bool ending_ = false;
};

}  // namespace mnau::platform
