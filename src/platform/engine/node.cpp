/*
 * Implements the scene tree: ownership of children and components, activation, reparenting,
 * lookup, transforms and destruction. World transforms are not stored but worked out on demand by
 * walking up the parents, whereas activation is cached in active_in_hierarchy_ and brought up to
 * date by refresh_activation. add_child and detach_child change the links only, so whoever moves a
 * node must refresh its activation afterwards. Component lifecycle calls are made only while the
 * scene is live. The scene's hidden root is visible through parent_ but not through parent().
 */
#include "platform/engine/node.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"

namespace mnau::platform {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  // Children first, then components, so nothing sees a half-destroyed parent.
  children_.clear();
  components_.clear();
}

bool Node::scene_live() const { return scene_ && scene_->live(); }

Node* Node::parent() const { return parent_ && !parent_->is_scene_root_holder_ ? parent_ : nullptr; }

std::vector<Node*> Node::children() const {
  std::vector<Node*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

void Node::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  refresh_activation();
}

void Node::refresh_activation() {
  // Relies on the parent's cached flag, so a parent must be refreshed before its children; the
  // recursion below keeps that order.
  bool now = active_self_ && (!parent_ || parent_->active_in_hierarchy_);
  bool was = active_in_hierarchy_;
  active_in_hierarchy_ = now;
  if (scene_live() && now != was) {
    // Snapshots: lifecycle calls may add or remove components and children.
    std::vector<Ref<Component>> refs;
    refs.reserve(components_.size());
    for (auto& c : components_) refs.emplace_back(c.get());
    for (auto& r : refs) {
      // An earlier callback in this loop may have removed this component or marked it for
      // destruction.
      if (!r || r->destroy_pending_) continue;
      if (now && !active_in_hierarchy_) break;  // switched off by a callback
      if (now)
        r->activate();
      else
        r->deactivate();
    }
  }
  // The children follow this node: unchanged here, unchanged below (a tree being
  // attached is cleared first, so it is walked where it becomes active).
  if (now == was) return;
  // Taken after the component calls, so children added by them are included. The parent_ check in
  // the loop skips a child that a callback has moved elsewhere meanwhile.
  std::vector<Ref<Node>> kids;
  kids.reserve(children_.size());
  for (auto& c : children_) kids.emplace_back(c.get());
  for (auto& k : kids)
    if (k && k->parent_ == this) k->refresh_activation();
}

void Node::attach_component(std::unique_ptr<Component> c) {
  c->node_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // Activation comes last, when node_ is set and the component is in the list, so its callback can
  // already find itself and its siblings.
  if (scene_live() && active_in_hierarchy_) raw->activate();
}

Component& Node::add_component(const TypeInfo& type) {
  auto c = type.create();
  Component& ref = *c;
  attach_component(std::move(c));
  return ref;
}

void Node::set_scene_recursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->set_scene_recursive(scene);
}

// A negative or too large index appends. The scene pointer is passed down only if the child's
// differs, which assumes that a subtree shares one scene.
void Node::add_child(std::unique_ptr<Node> child, int index) {
  child->parent_ = this;
  Node* raw = child.get();
  if (index < 0 || index > static_cast<int>(children_.size()))
    children_.push_back(std::move(child));
  else
    children_.insert(children_.begin() + index, std::move(child));
  if (raw->scene_ != scene_) raw->set_scene_recursive(scene_);
}

// Hands ownership to the caller; dropping the result deletes the subtree. The detached node keeps
// its old scene_ until add_child puts it under a node of another scene.
std::unique_ptr<Node> Node::detach_child(Node* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (it->get() == child) {
      std::unique_ptr<Node> out = std::move(*it);
      children_.erase(it);
      out->parent_ = nullptr;
      return out;
    }
  return nullptr;
}

bool Node::is_descendant_of(const Node* other) const {
  for (const Node* n = parent_; n; n = n->parent_)
    if (n == other) return true;
  return false;
}

void Node::set_parent(Node* new_parent, bool keep_world) {
  Node* target = new_parent;
  if (!target) {
    if (!scene_) throw std::logic_error("set_parent(nullptr) on a detached node");
    target = &scene_->root();
  }
  // Checked before anything changes, because a cycle would cut the subtree off from the root and
  // make every walk up the parents endless.
  if (target == this || target->is_descendant_of(this))
    throw std::logic_error("cannot parent '" + name_ + "' under itself");
  if (target == parent_) return;
  if (!parent_) throw std::logic_error("a detached root is placed with instantiate");

  // World values must be read before detaching, since they depend on the old parents.
  Vec3 wp = position();
  float wr = rotation();
  Vec2 ws = lossy_scale();
  Node* old_parent = parent_;
  std::unique_ptr<Node> self = old_parent->detach_child(this);
  target->add_child(std::move(self));
  if (keep_world) {
    // Solves for local values that give the same world values under the new parent. With an
    // unrotated parent at x = 4 and scale 2, a node at world x = 10 with scale 1 gets local x = 3
    // and scale 0.5.
    Affine2 inv = target->world_matrix().inverse();
    Vec2 lp = inv.apply(wp.xy());
    float pz = target->is_scene_root_holder_ ? 0.0f : target->position().z;
    local_position_ = Vec3(lp, wp.z - pz);
    local_rotation_ = wr - (target->is_scene_root_holder_ ? 0.0f : target->rotation());
    Vec2 ps = target->is_scene_root_holder_ ? Vec2{1, 1} : target->lossy_scale();
    // A parent scale of 0 cannot be divided out, so the world scale is used as it is. The z scale
    // is left alone.
    local_scale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, local_scale_.z);
    ++transform_version_;
  }
  // The new parent may be inactive where the old one was active, or the other way round; lifecycle
  // calls run only if the result changes.
  refresh_activation();
}

int Node::sibling_index() const {
  if (!parent_) return 0;
  const auto& v = parent_->children_;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Node::set_sibling_index(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  int cur = sibling_index();
  // Out-of-range values are clamped, which lets set_as_last_sibling pass a huge index.
  index = std::clamp(index, 0, static_cast<int>(v.size()) - 1);
  if (cur == index) return;
  auto moved = std::move(v[cur]);
  v.erase(v.begin() + cur);
  // The index is the final position, after removal: moving A to 1 in A, B, C leaves B, C and then
  // gives B, A, C.
  v.insert(v.begin() + index, std::move(moved));
}
void Node::set_as_last_sibling() { set_sibling_index(1 << 30); }
void Node::set_as_first_sibling() { set_sibling_index(0); }

// Walks one path part at a time; empty parts and "." are skipped, so an empty path returns this
// node. Among children of equal name the first match is taken without going back: if the first
// "bar" has no "maska", a second "bar" is not tried.
Node* Node::find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      cur = cur->parent_;
      if (!cur) return nullptr;
      continue;
    }
    const Node* next = nullptr;
    for (const auto& c : cur->children_)
      if (c->name_ == part && !c->destroy_pending_) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Node*>(cur);
}

// Searches each child's whole subtree before the next sibling, so a deep match under the first
// child wins over a direct second child. Nodes waiting for destruction are skipped with everything
// below them.
Node* Node::find_descendant(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->destroy_pending_) continue;
    if (c->name_ == name) return c.get();
    if (Node* n = c->find_descendant(name)) return n;
  }
  return nullptr;
}

std::string Node::path() const {
  std::string p = name_;
  for (const Node* n = parent(); n; n = n->parent()) p = n->name_ + "/" + p;
  return p;
}

Affine2 Node::local_matrix() const {
  return Affine2::trs(local_position_.xy(), local_rotation_, {local_scale_.x, local_scale_.y});
}

// Each ancestor is multiplied on from the left, so the node's own transform applies first and the
// outermost one last.
Affine2 Node::world_matrix() const {
  Affine2 m = local_matrix();
  for (const Node* n = parent_; n && !n->is_scene_root_holder_; n = n->parent_) m = n->local_matrix() * m;
  return m;
}

// The node's own rotation and scale do not move its origin, so only the ancestors' matrices are
// combined. Depth is a plain sum that ignores scale: a parent at z = 2 and a child at 0.5 give
// 2.5.
Vec3 Node::position() const {
  Affine2 parent_m;
  float z = local_position_.z;
  for (const Node* n = parent_; n && !n->is_scene_root_holder_; n = n->parent_) {
    parent_m = n->local_matrix() * parent_m;
    z += n->local_position_.z;
  }
  return Vec3(parent_m.apply(local_position_.xy()), z);
}

void Node::set_position(Vec3 world) {
  const Node* p = parent();
  if (!p) {
    local_position_ = world;
  } else {
    Vec2 lp = p->world_matrix().inverse().apply(world.xy());
    local_position_ = Vec3(lp, world.z - p->position().z);
  }
  ++transform_version_;
}

// Angles are summed without wrapping, so the result can pass 360; mirroring by negative scales is
// not taken into account.
float Node::rotation() const {
  float r = local_rotation_;
  for (const Node* n = parent(); n; n = n->parent()) r += n->local_rotation_;
  return r;
}

void Node::set_rotation(float world_deg) {
  const Node* p = parent();
  local_rotation_ = world_deg - (p ? p->rotation() : 0.0f);
  ++transform_version_;
}

// Multiplies scales per axis and ignores rotation, so under a rotated, unevenly scaled parent the
// result is only an approximation.
Vec2 Node::lossy_scale() const {
  Vec2 s{local_scale_.x, local_scale_.y};
  for (const Node* n = parent(); n; n = n->parent()) {
    s.x *= n->local_scale_.x;
    s.y *= n->local_scale_.y;
  }
  return s;
}

void Node::mark_destroy_pending_recursive() {
  destroy_pending_ = true;
  for (auto& c : children_) c->mark_destroy_pending_recursive();
}

void Node::destroy() {
  if (destroy_pending_) return;
  if (scene_live()) {
    // The whole subtree is marked at once, so lookups by name stop finding it although it stays in
    // the tree until the engine removes it.
    mark_destroy_pending_recursive();
    scene_->engine()->queue_destroy(*this);
    return;
  }
  // Detached or in a template: nothing runs, remove now.
  if (parent_) parent_->detach_child(this);  // deletes this
}

void Node::clear_activation_recursive() {
  active_in_hierarchy_ = false;
  for (auto& c : children_) c->clear_activation_recursive();
}

// A node's components are torn down before those of its children, the opposite of the destructor's
// order.
void Node::teardown_recursive() {
  if (scene_live()) {
    for (auto& c : components_) c->teardown();
  }
  for (auto& c : children_) c->teardown_recursive();
}

}  // namespace mnau::platform
