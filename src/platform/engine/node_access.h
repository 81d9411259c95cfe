#pragma once
// Engine-internal access to Node's structure (copying, scene building).
#include "platform/engine/node.h"

namespace mnau::platform {

struct NodeAccess {
  static void add_child(Node& parent, std::unique_ptr<Node> child, int index = -1) {
    parent.add_child(std::move(child), index);
  }
  static std::unique_ptr<Node> detach(Node& parent, Node& child) { return parent.detach_child(&child); }
  // Attaches a detached subtree and runs the lifecycle if the parent is running.
  static void attach_and_activate(Node& parent, std::unique_ptr<Node> child, int index = -1) {
    Node* raw = child.get();
    raw->clear_activation_recursive();
    parent.add_child(std::move(child), index);
    raw->refresh_activation();
  }
  static void refresh(Node& n) {
    n.clear_activation_recursive();
    n.refresh_activation();
  }
  static void teardown(Node& n) { n.teardown_recursive(); }
  static void mark_scene_root(Node& n) { n.is_scene_root_holder_ = true; }
  static void set_scene(Node& n, Scene* s) { n.set_scene_recursive(s); }
};

}  // namespace mnau::platform
