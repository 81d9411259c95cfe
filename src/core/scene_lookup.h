#pragma once
// Finding scene objects the way the game's components do: by path from a scene root,
// in the running scene first, then among the objects that survive loads.
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/require.h"

namespace mnau::game {

inline platform::Node* find_object(std::string_view path) {
  return platform::Engine::current().scenes().find(path);
}

template <class T>
T* find_component(std::string_view path) {
  platform::Node* n = find_object(path);
  return n ? n->get_component<T>() : nullptr;
}

using platform::require_child;
using platform::require_component;

// Like find_object, but a missing object is a ContentError naming the file that should
// hold it and the path inside that file.
inline platform::Node& require_object(std::string_view path, std::string_view problem = platform::kMissingObject) {
  return platform::require_object(platform::Engine::current().scenes(), path, problem);
}

// n in decimal, padded with zeros to at least `digits` digits ("007").
std::string zero_padded(int n, int digits);

}  // namespace mnau::game
