#include "platform/engine/require.h"

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"

namespace mnau::platform {

namespace {

std::string joined(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  return std::string(a) + "/" + std::string(b);
}

}  // namespace

ContentError content_error_at(const Node& n, std::string_view rest, std::string_view field,
                              std::string_view problem) {
  const std::string scene_path = joined(n.path(), rest);
  // The nearest object, n or above, that was written in a file; objects made at run time
  // in between become part of the path.
  std::string tail(rest);
  const Node* at = &n;
  while (at && !at->origin().file) {
    tail = joined(at->name(), tail);
    at = at->parent();
  }
  std::string file, in_file = scene_path;
  if (at) {
    file = *at->origin().file;
    in_file = joined(at->origin().path, tail);
  } else if (n.scene() && n.scene()->root().origin().file) {
    file = *n.scene()->root().origin().file;
  }
  std::string what(problem);
  if (in_file != scene_path) what += " (" + scene_path + " in the running scene)";
  return ContentError(file, in_file, std::string(field), what);
}

Node& require_child(const Node& parent, std::string_view path, std::string_view problem) {
  if (Node* n = parent.find(path)) return *n;
  throw content_error_at(parent, path, "", problem);
}

Node& require_object(SceneManager& scenes, std::string_view path, std::string_view problem) {
  if (Node* n = scenes.find(path)) return *n;
  // The deepest part of the path that exists holds the file that should have the rest.
  for (size_t slash = path.rfind('/'); slash != std::string_view::npos && slash > 0;
       slash = path.rfind('/', slash - 1)) {
    if (Node* above = scenes.find(path.substr(0, slash)))
      throw content_error_at(*above, path.substr(slash + 1), "", problem);
  }
  const NodeOrigin& scene_file = scenes.active().root().origin();
  throw ContentError(scene_file.file ? *scene_file.file : "", std::string(path), "", std::string(problem));
}

}  // namespace mnau::platform
