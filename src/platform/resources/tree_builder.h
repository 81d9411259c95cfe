#pragma once
// Builds node trees from JSON for one file, resolving object references after the
// whole tree exists.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/fields.h"
#include "platform/engine/node.h"

namespace mnau::platform {

class Resources;

class TreeBuilder final : public LoadContext {
 public:
  TreeBuilder(Resources& resources, std::string file)
      : resources_(resources), file_(std::move(file)), origin_file_(std::make_shared<const std::string>(file_)) {}

  // Builds every node of the array under root, then resolves references relative to root.
  void build_children(const Json& nodes, Node& root);
  // Resolves deferred references and runs the components' on_loaded.
  void finish(Node& root);

  void defer(std::function<void()> fixup) override { fixups_.push_back(std::move(fixup)); }
  Node* resolve(std::string_view path) override;
  const std::string& file() const override { return file_; }
  std::string object_path() const override { return path_; }

 private:
  std::unique_ptr<Node> build_node(const Json& j, const std::string& parent_path);
  void apply_node_keys(Node& n, const Json& j, bool allow_structure);
  void load_component_fields(Component& c, const Json& j);
  void apply_overrides(Node& instance, const Json& overrides);
  [[noreturn]] void fail(const std::string& key, const std::string& problem) const;

  Resources& resources_;
  std::string file_;
  std::shared_ptr<const std::string> origin_file_;  // shared by every node written in file_
  std::string path_;
  Node* root_ = nullptr;
  std::vector<std::function<void()>> fixups_;
  std::vector<Ref<Component>> loaded_;
};

}  // namespace mnau::platform
