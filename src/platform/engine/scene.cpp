/*
 * Runs a scene's object tree from set-up to teardown: nodes are attached under the hidden root,
 * make_live switches their activation on, and clear empties the tree again.
 */
#include "platform/engine/scene.h"

#include "platform/engine/engine.h"
#include "platform/engine/node_access.h"

namespace mnau::platform {

Scene::Scene(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)), root_("<scene root>") {
  NodeAccess::mark_scene_root(root_);
  NodeAccess::set_scene(root_, this);
}

Scene::~Scene() {
  // Objects go before the systems they may be registered with.
  clear();
  systems_.clear();
}

Node* Scene::find(std::string_view path) const {
  if (path.empty()) return nullptr;
  Node* n = root_.find(path);
  return n == &root_ ? nullptr : n;
}

Node* Scene::create_node(std::string name, Node* parent) {
  auto n = std::make_unique<Node>(std::move(name));
  Node* raw = n.get();
  NodeAccess::attach_and_activate(parent ? *parent : root_, std::move(n));
  return raw;
}

void Scene::make_live() {
  if (live_) return;
  // Set before the refresh, so code run by the activation already sees live() as true.
  live_ = true;
  for (Node* r : root_nodes()) NodeAccess::refresh(*r);
}

void Scene::clear() {
  // The whole tree is torn down while still attached; only then are the children detached, last
  // first.
  NodeAccess::teardown(root_);
  while (root_.child_count() > 0) NodeAccess::detach(root_, *root_.child(root_.child_count() - 1));
}

}  // namespace mnau::platform
