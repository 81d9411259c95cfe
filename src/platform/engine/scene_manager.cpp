/*
 * Switches the active scene while a second, persistent scene stays in place. load and
 * load_in_background only record a request, which end_of_frame later builds and activates, whereas
 * load_now does both at once. Each switch goes through activate, and a builder must be set before
 * the first build.
 */
#include "platform/engine/scene_manager.h"

#include <stdexcept>

#include "platform/engine/engine.h"
#include "platform/engine/node_access.h"

namespace mnau::platform {

SceneManager::SceneManager(Engine& engine)
    : engine_(engine),
      active_(std::make_unique<Scene>(&engine, "<empty>")),
      persistent_(std::make_unique<Scene>(&engine, "<persistent>")) {
  active_->make_live();
  persistent_->make_live();
}

SceneManager::~SceneManager() {
  background_.clear();
  active_.reset();
  persistent_.reset();
}

std::unique_ptr<Scene> SceneManager::build(const std::string& name) {
  if (!builder_) throw std::logic_error("no scene builder set (the resources module provides it)");
  return builder_(engine_, name);
}

// The build finishes before activate touches the old scene, so a builder that throws leaves that
// scene running.
void SceneManager::load_now(const std::string& name) { activate(build(name)); }

// A later request in the same frame replaces an earlier one.
void SceneManager::load(const std::string& name) { pending_load_ = name; }

std::shared_ptr<SceneLoad> SceneManager::load_in_background(const std::string& name) {
  auto op = std::make_shared<SceneLoad>();
  op->name_ = name;
  op->allow_activation = false;
  background_.push_back(op);
  return op;
}

void SceneManager::activate(std::unique_ptr<Scene> scene) {
  // Modules hear of the unloading while the old objects still exist. The load time is marked
  // before make_live, so components started by it measure the scene's age from zero.
  for (auto& [type, m] : engine_.modules_) m->scene_unloading(*active_);
  engine_.flush_destroys();
  active_->clear();
  active_ = std::move(scene);
  engine_.time().mark_scene_loaded();
  active_->make_live();
  for (auto& [type, m] : engine_.modules_) m->scene_loaded(*active_);
}

void SceneManager::keep_across_loads(Node& root) {
  if (root.scene() == persistent_.get()) return;
  if (root.parent()) throw std::logic_error("only root objects survive loads: " + root.path());
  Scene* from = root.scene();
  auto owned = NodeAccess::detach(from->root(), root);
  // Plain add_child, not attach_and_activate: the move itself does not clear and rerun the
  // activation.
  NodeAccess::add_child(persistent_->root(), std::move(owned));
}

Node* SceneManager::find(std::string_view path) const {
  if (Node* n = active_->find(path)) return n;
  return persistent_->find(path);
}

Node* SceneManager::find_by_name(std::string_view name) const {
  for (Scene* s : {active_.get(), persistent_.get()}) {
    for (Node* r : s->root_nodes()) {
      if (r->destroy_pending()) continue;
      if (r->name() == name) return r;
      if (Node* n = r->find_descendant(name)) return n;
    }
  }
  return nullptr;
}

bool SceneManager::switch_pending() const {
  if (!pending_load_.empty()) return true;
  // A prepared load that is still held does not count; an unprepared one does, even when held.
  for (const auto& op : background_)
    if (!op->prepared_ || op->allow_activation) return true;
  return false;
}

void SceneManager::end_of_frame() {
  // Prepare requested background loads (one frame after the request), then activate
  // the first one that is allowed.
  for (auto& op : background_) {
    if (!op->prepared_ && !ending_) {
      op->scene_ = build(op->name_);
      op->prepared_ = true;
    }
  }
  for (size_t i = 0; i < background_.size(); ++i) {
    // A copied pointer, because the erase below drops the list's own while op is still needed.
    auto op = background_[i];
    if (op->prepared_ && op->allow_activation) {
      background_.erase(background_.begin() + static_cast<long>(i));
      activate(std::move(op->scene_));
      op->done_ = true;
      // Loads requested by the old scene die with it.
      for (auto& other : background_) other->scene_.reset();
      background_.clear();
      pending_load_.clear();
      return;
    }
  }
  if (!pending_load_.empty()) {
    // Taken out before activate, so a load requested while the new scene goes live stays pending
    // for the next end_of_frame.
    std::string name = std::move(pending_load_);
    pending_load_.clear();
    for (auto& other : background_) other->scene_.reset();
    background_.clear();
    activate(build(name));
  }
}

}  // namespace mnau::platform
