#pragma once
// A scene: a named tree of nodes under a hidden root, plus the per-scene systems
// (such as the physics world) that the engine steps.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/engine/node.h"

namespace mnau::platform {

class Engine;
class Scene;

// Per-scene system, created on first use by scene.system<T>(). T needs a constructor
// taking Scene& and a static constexpr int kOrder (lower steps first).
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual int order() const = 0;
  // Inside each fixed step, after the components' fixed steps.
  virtual void fixed_step(float /*dt*/) {}
  // After every system's fixed step: deliver queued callbacks.
  virtual void after_fixed_step() {}
  // Once per frame, after the components' every-frame calls.
  virtual void update(float /*dt*/) {}
};

class Scene {
 public:
  Scene(Engine* engine, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  Engine* engine() const { return engine_; }
  // Live scenes run their components; a scene being prepared in the background is not live.
  bool live() const { return live_; }

  Node& root() { return root_; }
  const Node& root() const { return root_; }
  std::vector<Node*> root_nodes() const { return root_.children(); }
  // Object at a path from the scene root ("Canvas/game_ui/bar"); inactive ones too.
  Node* find(std::string_view path) const;
  Node* create_node(std::string name, Node* parent = nullptr);

  template <class T>
  T& system() {
    for (auto& [type, sys] : systems_)
      if (type == std::type_index(typeid(T))) return static_cast<T&>(*sys);
    auto sys = std::make_unique<T>(*this);
    T& ref = *sys;
    auto it = systems_.begin();
    while (it != systems_.end() && it->second->order() <= ref.order()) ++it;
    systems_.insert(it, {std::type_index(typeid(T)), std::move(sys)});
    return ref;
  }
  template <class T>
  T* find_system() const {
    for (auto& [type, sys] : systems_)
      if (type == std::type_index(typeid(T))) return static_cast<T*>(sys.get());
    return nullptr;
  }
  const std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>>& systems() const { return systems_; }

  // --- driven by the engine and scene manager ---
  void make_live();
  // Destroys every object now, with their disable and destroy calls.
  void clear();

 private:
  Engine* engine_;
  std::string name_;
  bool live_ = false;
  Node root_;
  std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>> systems_;
};

}  // namespace mnau::platform
