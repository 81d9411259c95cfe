#pragma once
// Node: a scene object with a name, an active flag, a transform, a layer, ordered
// children and components. Nodes are owned by their parent (roots by the scene's
// hidden root); everything else refers to them through Ref<Node>.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace mnau::platform {

class Scene;

// c as a T, or nullptr. dynamic_cast compares type names base by base, and nodes are
// searched for components every frame; whether a component's type is a T is the same
// for every component of that type, so it is asked once per type (per thread) and kept.
// Interfaces that are not components are cast as before.
template <class T>
T* component_as(Component* c) {
  if constexpr (std::is_base_of_v<Component, T>) {
    thread_local std::unordered_map<const std::type_info*, bool> is_t;
    auto [it, fresh] = is_t.try_emplace(&typeid(*c), false);
    if (fresh) it->second = dynamic_cast<T*>(c) != nullptr;
    return it->second ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}

// Where an object was written: the content file (scene, prefab or level) and the
// object's path inside that file. Objects made at run time have none; copies keep the
// original's.
struct NodeOrigin {
  std::shared_ptr<const std::string> file;
  std::string path;
};

class Node final : public Object {
 public:
  explicit Node(std::string name = "GameObject");
  ~Node() override;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);

  // --- hierarchy ---
  // nullptr for a scene root or a detached root.
  Node* parent() const;
  size_t child_count() const { return children_.size(); }
  Node* child(size_t i) const { return children_[i].get(); }
  std::vector<Node*> children() const;
  // Moves this node under parent (nullptr: a root of its scene). With keep_world the
  // world position, rotation and scale stay as they were.
  void set_parent(Node* parent, bool keep_world = true);
  int sibling_index() const;
  void set_sibling_index(int index);
  void set_as_last_sibling();
  void set_as_first_sibling();
  bool is_descendant_of(const Node* other) const;

  // Child at a relative path such as "bar/maska"; inactive objects are found too,
  // objects waiting to be destroyed are not.
  Node* find(std::string_view path) const;
  // First descendant (depth first, in sibling order) with this exact name.
  Node* find_descendant(std::string_view name) const;
  // Path from the scene root: "Canvas/game_ui/bar".
  std::string path() const;

  Scene* scene() const { return scene_; }

  const NodeOrigin& origin() const { return origin_; }
  void set_origin(NodeOrigin origin) { origin_ = std::move(origin); }

  // --- transform (rotation about the view axis in degrees) ---
  Vec3 local_position() const { return local_position_; }
  void set_local_position(Vec3 p) { local_position_ = p; ++transform_version_; }
  float local_rotation() const { return local_rotation_; }
  void set_local_rotation(float deg) { local_rotation_ = deg; ++transform_version_; }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s) { local_scale_ = s; ++transform_version_; }
  // Position of an interface rectangle relative to its anchors (drawn by the interface module).
  Vec2 anchored_position() const { return anchored_position_; }
  void set_anchored_position(Vec2 p) { anchored_position_ = p; ++transform_version_; }

  Affine2 local_matrix() const;
  Affine2 world_matrix() const;
  Vec3 position() const;
  void set_position(Vec3 world);
  void set_position(Vec2 world) { set_position(Vec3(world, position().z)); }
  float rotation() const;  // world rotation, degrees
  void set_rotation(float world_deg);
  Vec2 lossy_scale() const;
  Vec2 transform_point(Vec2 local) const { return world_matrix().apply(local); }
  Vec2 inverse_transform_point(Vec2 world) const { return world_matrix().inverse().apply(world); }
  // Counts local changes of this node only; used by modules that mirror transforms.
  uint64_t transform_version() const { return transform_version_; }

  // --- components ---
  template <class T, class... Args>
  T& add_component(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach_component(std::move(c));
    return ref;
  }
  Component& add_component(const TypeInfo& type);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* get_component() const {
    for (const auto& c : components_)
      if (auto* t = component_as<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = component_as<T>(c.get())) out.push_back(t);
    return out;
  }
  // Self first, then descendants depth first.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_ && scene_live()) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (const auto& ch : children_)
      if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_components_in_children(bool include_inactive = false) const {
    std::vector<T*> out;
    collect_in_children<T>(out, include_inactive);
    return out;
  }
  // Self first, then ancestors.
  template <class T>
  T* get_component_in_parent() const {
    for (const Node* n = this; n; n = n->parent())
      if (auto* t = n->get_component<T>()) return t;
    return nullptr;
  }

  // Removed (with its subtree) at the end of the frame; detached nodes go at once.
  void destroy();
  bool destroy_pending() const { return destroy_pending_; }

 private:
  friend class Scene;
  friend class Engine;
  friend class Component;
  friend struct NodeAccess;

  template <class T>
  void collect_in_children(std::vector<T*>& out, bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_ && scene_live()) return;
    for (const auto& c : components_)
      if (auto* t = component_as<T>(c.get())) out.push_back(t);
    for (const auto& ch : children_) ch->collect_in_children<T>(out, include_inactive);
  }
  bool scene_live() const;
  void attach_component(std::unique_ptr<Component> c);
  void add_child(std::unique_ptr<Node> child, int index = -1);
  std::unique_ptr<Node> detach_child(Node* child);
  void set_scene_recursive(Scene* scene);
  // Recomputes active_in_hierarchy for this subtree and runs the lifecycle calls.
  void refresh_activation();
  void teardown_recursive();
  // Before attaching a subtree to a running scene: forget the cached activation so the
  // next refresh runs the lifecycle calls.
  void clear_activation_recursive();
  void mark_destroy_pending_recursive();

  std::string name_;
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool destroy_pending_ = false;
  Vec3 local_position_{};
  float local_rotation_ = 0;
  Vec3 local_scale_{1, 1, 1};
  Vec2 anchored_position_{};
  uint64_t transform_version_ = 0;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  bool is_scene_root_holder_ = false;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  NodeOrigin origin_;
};

template <class T>
T* component_on(Node* node) {
  if constexpr (std::is_same_v<T, Node>)
    return node;
  else
    return node->get_component<T>();
}

template <class T>
T* Component::get_component() const {
  return node_->get_component<T>();
}

// Deep copy of a subtree with all components and their field values. References that
// point inside the original subtree are remapped to the copy; others are kept.
std::unique_ptr<Node> copy_detached(const Node& original);
// A copy placed under parent (nullptr: a root of the active scene), keeping the
// original's local transform, or its world transform with keep_world.
Node* instantiate(const Node& original, Node* parent, bool keep_world = false);

}  // namespace mnau::platform
