/*
 * Turns the JSON of one file into nodes and components in two phases. build_children creates the
 * nodes depth first, copying prefab templates and applying keys, while fields that refer to other
 * objects may defer their lookup. finish then runs those lookups against the complete tree and
 * calls on_loaded, so it must come after build_children. Throughout, path_ and the inherited field
 * record the current place for error messages, which is why the methods keep setting and restoring
 * them.
 */
#include "platform/resources/tree_builder.h"

#include <nlohmann/json.hpp>

#include "platform/engine/layers.h"
#include "platform/engine/node_access.h"
#include "platform/resources/resources.h"

namespace mnau::platform {
namespace {

bool is_node_key(const std::string& k) {
  static const char* keys[] = {"name",  "active",    "layer",    "position", "rotation",          "scale",
                               "prefab", "components", "children", "overrides", "anchored_position", "set",
                               "comment"};
  for (const char* key : keys)
    if (k == key) return true;
  return false;
}

}  // namespace

// Reports whatever path_ holds at the moment, so callers set path_ to the object concerned first.
void TreeBuilder::fail(const std::string& key, const std::string& problem) const {
  throw ContentError(file_, path_, key, problem);
}

// An empty path or "." means the root itself. If find() gives back the root for some other path,
// that counts as not found.
Node* TreeBuilder::resolve(std::string_view path) {
  if (!root_) return nullptr;
  if (path.empty() || path == ".") return root_;
  Node* n = root_->find(path);
  return n == root_ ? nullptr : n;
}

void TreeBuilder::build_children(const Json& nodes, Node& root) {
  root_ = &root;
  if (!nodes.is_array()) fail("objects", "expected an array of objects");
  for (const auto& j : nodes) NodeAccess::add_child(root, build_node(j, ""));
}

void TreeBuilder::finish(Node& root) {
  // Set again because resolve() looks up paths from root_, and the caller may pick another root
  // than the one it built under: build_tree builds under a holder but finishes on the object
  // itself.
  root_ = &root;
  // Fixups may be queued while running (none today), so index rather than iterate.
  for (size_t i = 0; i < fixups_.size(); ++i) fixups_[i]();
  fixups_.clear();
  // Runs after all fixups, so on_loaded can rely on resolved references. A Ref that has become
  // empty is skipped.
  for (auto& c : loaded_)
    if (c) {
      // Building has moved path_ on, so it is set afresh for errors raised inside on_loaded.
      path_ = c->node().path();
      field = std::string(c->type_info().name);
      c->on_loaded(*this);
    }
  loaded_.clear();
}

std::unique_ptr<Node> TreeBuilder::build_node(const Json& j, const std::string& parent_path) {
  if (!j.is_object()) {
    path_ = parent_path;
    fail("children", "expected an object, got " + j.dump());
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!is_node_key(it.key())) {
      path_ = parent_path;
      fail(it.key(), "unknown key");
    }

  std::unique_ptr<Node> node;
  std::string name;
  if (j.contains("name")) {
    if (!j["name"].is_string()) fail("name", "expected a string");
    name = j["name"].get<std::string>();
  }
  if (j.contains("prefab")) {
    if (!j["prefab"].is_string()) fail("prefab", "expected a prefab path");
    std::string prefab = j["prefab"].get<std::string>();
    // Set before the template is loaded so that a failure names this instance. Without a name the
    // prefab path stands in: under "room", prefab "cat/macka" gives "room/cat/macka".
    path_ = parent_path.empty() ? (name.empty() ? prefab : name) : parent_path + "/" + (name.empty() ? prefab : name);
    const Node* tmpl = nullptr;
    try {
      tmpl = &resources_.prefab(prefab);
    } catch (const ContentError& e) {
      // Only an error about the prefab file as a whole, with no object path and no field, is
      // retold as a missing prefab at this reference. Errors from deeper inside, or a cycle, which
      // carries the field "prefab", pass through unchanged.
      if (e.file() == "prefabs/" + prefab + ".json" && e.field().empty() && e.object_path().empty())
        fail("prefab", "missing prefab '" + prefab + "' (" + e.what() + ")");
      throw;
    }
    // The cached template is shared by all instances, so changes go to a copy.
    node = copy_detached(*tmpl);
  } else {
    if (name.empty()) {
      path_ = parent_path;
      fail("name", "every object needs a name");
    }
    node = std::make_unique<Node>(name);
  }
  if (!name.empty()) node->set_name(name);
  // Read back from the node, because an instance without a "name" has the name that came with its
  // copy.
  path_ = parent_path.empty() ? node->name() : parent_path + "/" + node->name();
  // A prefab's objects keep naming the prefab file: their children are written there.
  if (!j.contains("prefab")) node->set_origin({origin_file_, path_});
  apply_node_keys(*node, j, true);
  return node;
}

// Applies one object's keys to an existing node; absent keys leave its values alone, which is what
// lets an instance change just part of a prefab. allow_structure decides how "components" is read:
// true takes an array and adds new components, false takes an object keyed by type and edits
// existing ones.
void TreeBuilder::apply_node_keys(Node& n, const Json& j, bool allow_structure) {
  // Building children and applying overrides move path_, so the node's own path is kept here and
  // restored.
  std::string here = path_;
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) fail("active", "expected true or false");
    n.set_active(j["active"].get<bool>());
  }
  if (j.contains("layer")) {
    const Json& l = j["layer"];
    if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < Layers::kCount) {
      n.set_layer(l.get<int>());
    } else if (l.is_string()) {
      auto idx = Layers::global().index_of(l.get<std::string>());
      if (!idx) fail("layer", "unknown layer '" + l.get<std::string>() + "'");
      n.set_layer(*idx);
    } else {
      fail("layer", "expected a layer name");
    }
  }
  // load_vec3 and its kin receive only the context, so the key must be in field beforehand for
  // their errors.
  field = "position";
  if (j.contains("position")) {
    Vec3 p;
    load_vec3(p, j["position"], *this);
    n.set_local_position(p);
  }
  field = "rotation";
  if (j.contains("rotation")) {
    if (!j["rotation"].is_number()) fail("rotation", "expected degrees");
    n.set_local_rotation(static_cast<float>(content_number(j["rotation"], *this)));
  }
  field = "scale";
  if (j.contains("scale")) {
    // A single number scales x and y alone: 2 becomes (2, 2, 1). A two-element array also gets z =
    // 1, whatever load_vec3 left there.
    Vec3 s{1, 1, 1};
    if (j["scale"].is_number()) {
      auto f = static_cast<float>(content_number(j["scale"], *this));
      s = {f, f, 1};
    } else {
      load_vec3(s, j["scale"], *this);
      if (j["scale"].size() == 2) s.z = 1;
    }
    n.set_local_scale(s);
  }
  field = "anchored_position";
  if (j.contains("anchored_position")) {
    Vec2 a;
    load_vec2(a, j["anchored_position"], *this);
    n.set_anchored_position(a);
  }
  field.clear();

  if (j.contains("components")) {
    const Json& comps = j["components"];
    if (allow_structure) {
      if (!comps.is_array()) fail("components", "expected an array");
      for (const auto& cj : comps) {
        path_ = here;
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
          fail("components", "every component needs a \"type\"");
        std::string type = cj["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::global().find(type);
        if (!info) fail("components", "unknown component type '" + type + "'");
        Component& c = n.add_component(*info);
        load_component_fields(c, cj);
      }
    } else {
      // In overrides: {"Type": {"field": value}} changes an existing component.
      if (!comps.is_object()) fail("components", "expected {\"Type\": {fields}}");
      for (auto it = comps.begin(); it != comps.end(); ++it) {
        Component* target = nullptr;
        // The first component of that type wins; later ones of the same type cannot be reached by
        // this form.
        for (auto& c : n.components())
          if (c->type_info().name == it.key()) {
            target = c.get();
            break;
          }
        if (!target) fail("components", "no component '" + it.key() + "' to override");
        load_component_fields(*target, it.value());
      }
    }
  }
  if (j.contains("set")) {
    // Wraps "set" as the override form of "components" and applies it through the same code. It
    // comes after "components", so it can also change components just appended.
    Json as_override;
    as_override["components"] = j["set"];
    path_ = here;
    apply_node_keys(n, as_override, false);
  }
  if (j.contains("children")) {
    if (!j["children"].is_array()) fail("children", "expected an array");
    for (const auto& cj : j["children"]) NodeAccess::add_child(n, build_node(cj, here));
  }
  if (j.contains("overrides")) {
    path_ = here;
    apply_overrides(n, j["overrides"]);
  }
  path_ = here;
}

// Each key is a path from the instance root, with "." for the root itself. Overrides run after the
// instance's own keys and children, so they may address appended children too.
void TreeBuilder::apply_overrides(Node& instance, const Json& overrides) {
  if (!overrides.is_object()) fail("overrides", "expected {\"child/path\": {...}}");
  std::string here = path_;
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    Node* target = it.key() == "." ? &instance : instance.find(it.key());
    path_ = here;
    if (!target) fail("overrides", "no object '" + it.key() + "' in the prefab");
    for (auto k = it.value().begin(); k != it.value().end(); ++k)
      if (!is_node_key(k.key()) || k.key() == "prefab" || k.key() == "overrides")
        fail("overrides", "key '" + k.key() + "' cannot be overridden");
    path_ = here + "/" + it.key();
    if (it.value().contains("name")) {
      if (!it.value()["name"].is_string()) fail("name", "expected a string");
      // The rename takes effect at once, so entries handled later must be found under the new
      // name.
      target->set_name(it.value()["name"].get<std::string>());
    }
    // "components" in an override edits existing ones; "children" are appended.
    apply_node_keys(*target, it.value(), false);
  }
  path_ = here;
}

// Loads the given fields in the order of the JSON object and queues the component for on_loaded.
// Fields not mentioned keep their values.
void TreeBuilder::load_component_fields(Component& c, const Json& j) {
  if (!j.is_object()) fail("components", "expected an object of fields");
  const TypeInfo& info = c.type_info();
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type") continue;
    // Gives errors a name such as "RigidBody2D.mass", both here and inside the field's own loader.
    field = info.name + "." + key;
    if (key == "enabled") {
      if (!it.value().is_boolean()) fail(field, "expected true or false");
      c.set_enabled(it.value().get<bool>());
      continue;
    }
    const FieldInfo* f = info.field(key);
    if (!f) fail(field, "unknown field");
    f->load(c, it.value(), *this);
  }
  field.clear();
  // Queued once per call, so a component that is added and then changed by "set" gets on_loaded
  // twice.
  loaded_.emplace_back(&c);
}

}  // namespace mnau::platform
