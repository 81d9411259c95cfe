#pragma once
// Type tests for walks that look at many components every frame (component_as lives
// with Node: its searches use it too).
#include "platform/engine/component.h"
#include "platform/engine/node.h"

namespace mnau::platform {

// The node's first component that is a T (as Node::get_component), or nullptr.
template <class T>
T* first_component(const Node& n) {
  for (const auto& c : n.components())
    if (T* t = component_as<T>(c.get())) return t;
  return nullptr;
}

}  // namespace mnau::platform
