/*
 * Finds content files under the assets folder and turns them into settings, cached template trees
 * and scenes. Text goes from read_text through parse to a TreeBuilder, which calls back into
 * prefab() when an object names a prefab, so loading one file can load others recursively.
 * Templates are cached by relative path, and those made through resource() are also subject to a
 * small recency list. install_resources connects scene building to the engine and must run before
 * Resources::current() is used.
 */
#include "platform/resources/resources.h"

#include <SDL.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/engine/layers.h"
#include "platform/engine/node_access.h"
#include "platform/engine/scene.h"
#include "platform/resources/content_json.h"
#include "platform/resources/tree_builder.h"

namespace mnau::platform {
namespace {

// Reads a whole file through RWops; empty optional when it cannot be opened.
bool read_file(const std::filesystem::path& path, std::string& out) {
  SDL_RWops* rw = SDL_RWFromFile(path.string().c_str(), "rb");
  if (!rw) return false;
  Sint64 size = SDL_RWsize(rw);
  out.clear();
  // A size of zero or less may also mean that the stream cannot tell its length, so that case
  // reads in chunks until nothing more comes. In the sized case the string shrinks to the bytes
  // really read.
  if (size > 0) {
    out.resize(static_cast<size_t>(size));
    size_t got = SDL_RWread(rw, out.data(), 1, out.size());
    out.resize(got);
  } else {
    char buf[4096];
    size_t got;
    while ((got = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) out.append(buf, got);
  }
  SDL_RWclose(rw);
  return true;
}

}  // namespace

Resources::Resources(std::filesystem::path assets_dir) : assets_dir_(std::move(assets_dir)) {}
Resources::~Resources() = default;

Resources& Resources::current() {
  auto* r = Engine::current().module<Resources>();
  if (!r) throw std::logic_error("the resources module is not installed");
  return *r;
}

std::string Resources::read_text(const std::string& relative_path) const {
  std::string out;
  if (!read_file(assets_dir_ / relative_path, out))
    throw ContentError(relative_path, "", "", "file not found under " + assets_dir_.string());
  return out;
}

bool Resources::exists(const std::string& relative_path) const {
  SDL_RWops* rw = SDL_RWFromFile((assets_dir_ / relative_path).string().c_str(), "rb");
  if (!rw) return false;
  SDL_RWclose(rw);
  return true;
}

Json Resources::parse(const std::string& text, const std::string& file) const {
  return parse_content_json(text, file);
}

const Json& Resources::settings() {
  // The pointer is set only after parsing succeeds, so a failed read or parse is tried again on
  // the next call.
  if (!settings_) settings_ = std::make_unique<Json>(parse(read_text("settings.json"), "settings.json"));
  return *settings_;
}

std::unique_ptr<Node> Resources::build_tree(const Json& node, const std::string& file) {
  Node holder("<file root>");
  TreeBuilder b(*this, file);
  // The single node goes in as a one-element array, so it takes the same path as scene objects.
  // The holder lives on the stack, so the tree must be detached before returning.
  b.build_children(Json::array({node}), holder);
  Node* built = holder.child(0);
  // References in a prefab file are relative to its root object.
  b.finish(*built);
  return NodeAccess::detach(holder, *built);
}

// Returns the cached tree, or loads the file while its path stands on loading_. If a contains b
// and b contains a, the second request for a finds it still there and throws instead of recursing
// forever.
const Node& Resources::load_template(const std::string& relative_path) {
  if (auto it = templates_.find(relative_path); it != templates_.end()) return *it->second;
  if (std::find(loading_.begin(), loading_.end(), relative_path) != loading_.end())
    throw ContentError(relative_path, "", "prefab", "the prefab contains itself");
  loading_.push_back(relative_path);
  // Pops the path on exceptions too; a leftover entry would make the next attempt look like a
  // cycle.
  struct Pop {
    std::vector<std::string>& v;
    ~Pop() { v.pop_back(); }
  } pop{loading_};
  Json j = parse(read_text(relative_path), relative_path);
  auto tree = build_tree(j, relative_path);
  // Moving the unique_ptr into the map leaves the node where it is, so this reference stays valid.
  const Node& ref = *tree;
  templates_.emplace(relative_path, std::move(tree));
  return ref;
}

const Node& Resources::prefab(std::string_view path) { return load_template("prefabs/" + std::string(path) + ".json"); }

const Node& Resources::resource(std::string_view path) {
  std::string file = "resources/" + std::string(path) + ".json";
  const Node& t = load_template(file);
  // Removing the path before putting it in front keeps the list free of duplicates. With four
  // kept, asking for a, b, c, d, then a again, then e evicts b.
  std::erase(recent_resources_, file);
  recent_resources_.insert(recent_resources_.begin(), file);
  for (; recent_resources_.size() > kKeptResources; recent_resources_.pop_back()) templates_.erase(recent_resources_.back());
  return t;
}

bool Resources::has_resource(std::string_view path) const {
  return exists("resources/" + std::string(path) + ".json");
}

std::string Resources::picture_file(std::string_view path) const {
  std::string file = "resources/" + std::string(path) + ".png";
  return exists(file) ? file : std::string();
}

std::unique_ptr<Scene> Resources::build_scene(Engine& engine, const std::string& name) {
  std::string file = "scenes/" + name + ".json";
  Json j = parse(read_text(file), file);
  if (!j.is_object() || !j.contains("objects")) throw ContentError(file, "", "objects", "a scene needs \"objects\"");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "objects" && it.key() != "comment") throw ContentError(file, "", it.key(), "unknown key");
  auto scene = std::make_unique<Scene>(&engine, name);
  scene->root().set_origin({std::make_shared<const std::string>(file), ""});
  TreeBuilder b(*this, file);
  // Built under the (not yet live) scene's root so paths are scene paths.
  b.build_children(j["objects"], scene->root());
  b.finish(scene->root());
  return scene;
}

// References handed out earlier by prefab() or resource() dangle after this; the parsed settings
// stay.
void Resources::drop_cache() {
  templates_.clear();
  recent_resources_.clear();
}

Resources& install_resources(Engine& engine) {
  Resources& r = engine.add_module(std::make_unique<Resources>(engine.config().assets_dir));
  engine.scenes().set_builder([&r](Engine& e, const std::string& name) { return r.build_scene(e, name); });
  if (r.exists("settings.json")) {
    const Json& s = r.settings();
    if (s.contains("layers")) {
      const Json& layers = s["layers"];
      if (!layers.is_object()) throw ContentError("settings.json", "", "layers", "expected {\"index\": \"name\"}");
      for (auto it = layers.begin(); it != layers.end(); ++it) {
        // A key that is no number, or too large for an int, leaves idx at -1, so the range check
        // below reports it as well.
        int idx = -1;
        try {
          idx = std::stoi(it.key());
        } catch (...) {
        }
        if (idx < 0 || idx >= Layers::kCount || !it.value().is_string())
          throw ContentError("settings.json", "", "layers." + it.key(), "expected a slot 0..31 with a name");
        Layers::global().set_name(idx, it.value().get<std::string>());
      }
    }
  }
  return r;
}

}  // namespace mnau::platform
