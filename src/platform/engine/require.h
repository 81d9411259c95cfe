#pragma once
// Requiring content the game cannot run without. A missing piece is a ContentError that
// names the file the object was written in (scene, prefab or level) and the object's
// path inside that file, with its path in the running scene beside it when different.
#include <string_view>

#include "platform/engine/content_error.h"
#include "platform/engine/node.h"

namespace mnau::platform {

class SceneManager;

inline constexpr std::string_view kMissingObject = "this object is missing";

// The error about the object at `rest` below n (empty: n itself) and its field.
ContentError content_error_at(const Node& n, std::string_view rest, std::string_view field,
                              std::string_view problem);

// The child at a relative path such as "bar/maska".
Node& require_child(const Node& parent, std::string_view path, std::string_view problem = kMissingObject);

// The object at a path from a scene root: the running scene, then the persistent one.
Node& require_object(SceneManager& scenes, std::string_view path, std::string_view problem = kMissingObject);

// The component T on n.
template <class T>
T& require_component(const Node& n, std::string_view problem = "this object needs the component") {
  if (T* c = n.get_component<T>()) return *c;
  throw content_error_at(n, "", T::type_name(), problem);
}

}  // namespace mnau::platform
