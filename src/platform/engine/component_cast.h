#pragma once
// Type tests for walks that look at many components every frame. dynamic_cast compares
// type names base by base; whether a component's type is a T is the same for every
// component of that type, so it is asked once per type (per thread) and kept.
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "platform/engine/component.h"
#include "platform/engine/node.h"

namespace mnau::platform {

// c as a T, or nullptr.
template <class T>
T* component_as(Component* c) {
  static_assert(std::is_base_of_v<Component, T>);
  thread_local std::unordered_map<const std::type_info*, bool> is_t;
  auto [it, fresh] = is_t.try_emplace(&typeid(*c), false);
  if (fresh) it->second = dynamic_cast<T*>(c) != nullptr;
  return it->second ? static_cast<T*>(c) : nullptr;
}

// The node's first component that is a T (as Node::get_component), or nullptr.
template <class T>
T* first_component(const Node& n) {
  for (const auto& c : n.components())
    if (T* t = component_as<T>(c.get())) return t;
  return nullptr;
}

}  // namespace mnau::platform
