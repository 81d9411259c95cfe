#pragma once
// Finding scene objects the way the game's components do: by path from a scene root,
// in the running scene first, then among the objects that survive loads.
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"

namespace mnau::game {

inline platform::Node* find_object(std::string_view path) {
  return platform::Engine::current().scenes().find(path);
}

template <class T>
T* find_component(std::string_view path) {
  platform::Node* n = find_object(path);
  return n ? n->get_component<T>() : nullptr;
}

// n in decimal, padded with zeros to at least `digits` digits ("007").
std::string zero_padded(int n, int digits);

}  // namespace mnau::game
