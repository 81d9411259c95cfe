#pragma once
// Content files: scenes (assets/scenes/NAME.json), prefabs (assets/prefabs/PATH.json),
// resources loaded by path at run time ("levels/uroven001" ->
// assets/resources/levels/uroven001.json, pictures "urovne/007" ->
// assets/resources/urovne/007.png) and the settings file. Every file is read
// through SDL's RWops so the same code reads from an application package later.
//
// Node JSON:
//   {"name": "...", "active": true, "layer": "Default", "position": [x, y, z],
//    "rotation": deg, "scale": [sx, sy], "anchored_position": [x, y],
//    "components": [{"type": "RigidBody2D", "enabled": true, "mass": 2}],
//    "children": [...]}
// A prefab instance: {"prefab": "cat/macka", ...node keys to change on the copy's root,
//    "overrides": {"child/path": {node keys; "components": {"Type": {"field": v}}}}}.
// On the instance root, "components" appends new components and "set" changes fields
// of existing ones: "set": {"Type": {"field": v}}.
// Component fields that refer to objects hold a path relative to the file's root.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/fields.h"
#include "platform/engine/node.h"

namespace mnau::platform {

class Resources : public EngineModule {
 public:
  explicit Resources(std::filesystem::path assets_dir);
  ~Resources() override;

  // The module of the running engine (installed by the hosts).
  static Resources& current();

  const std::filesystem::path& assets_dir() const { return assets_dir_; }
  // Whole file under the assets folder; a missing file is a ContentError.
  std::string read_text(const std::string& relative_path) const;
  bool exists(const std::string& relative_path) const;
  // assets/settings.json, read once.
  const Json& settings();

  // Cached templates: detached trees that never run; copy them with instantiate().
  // Prefabs stay cached. Of the resources (one a level, hundreds of them) only the
  // kKeptResources asked for last stay, so a long session's memory stays flat: a
  // resource's template is good until that many other resources have been asked for.
  static constexpr size_t kKeptResources = 4;
  const Node& prefab(std::string_view path);
  const Node& resource(std::string_view path);
  bool has_resource(std::string_view path) const;
  // A picture resource by path ("urovne/007" -> resources/urovne/007.png, generated at
  // build time): its file below the assets folder for an Image or sprite, or empty
  // when there is none.
  std::string picture_file(std::string_view path) const;

  // Builds a scene, not yet live, from assets/scenes/NAME.json.
  std::unique_ptr<Scene> build_scene(Engine& engine, const std::string& name);
  // Builds a detached tree from one node object; file names the source for errors.
  std::unique_ptr<Node> build_tree(const Json& node, const std::string& file);
  Json parse(const std::string& text, const std::string& file) const;

  void drop_cache();

 private:
  const Node& load_template(const std::string& relative_path);

  std::filesystem::path assets_dir_;
  std::unique_ptr<Json> settings_;
  std::map<std::string, std::unique_ptr<Node>, std::less<>> templates_;
  std::vector<std::string> loading_;  // files being loaded, to report prefab cycles
  std::vector<std::string> recent_resources_;  // the resources cached, the latest first
  friend class TreeBuilder;
};

// Adds the resources module to the engine, makes it the scene builder and applies the
// layer names of the settings file.
Resources& install_resources(Engine& engine);

}  // namespace mnau::platform
