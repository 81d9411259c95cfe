// Copying subtrees: the structure first, recording original -> copy for every node and
// component, then the field values through the field tables so references inside the
// subtree are remapped.
#include <stdexcept>

#include "platform/engine/engine.h"
#include "platform/engine/node_access.h"
#include "platform/engine/scene.h"

namespace mnau::platform {
namespace {

using ComponentPairs = std::vector<std::pair<const Component*, Component*>>;

std::unique_ptr<Node> clone_structure(const Node& src, CopyContext& ctx, ComponentPairs& comps) {
  auto dst = std::make_unique<Node>(src.name());
  ctx.map[&src] = dst.get();
  dst->set_origin(src.origin());
  dst->set_layer(src.layer());
  dst->set_active(src.active_self());  // detached: no lifecycle calls yet
  dst->set_local_position(src.local_position());
  dst->set_local_rotation(src.local_rotation());
  dst->set_local_scale(src.local_scale());
  dst->set_anchored_position(src.anchored_position());
  for (const auto& c : src.components()) {
    if (c->destroy_pending()) continue;
    Component& copy = dst->add_component(c->type_info());
    copy.set_enabled(c->enabled());
    ctx.map[c.get()] = &copy;
    comps.emplace_back(c.get(), &copy);
  }
  for (size_t i = 0; i < src.child_count(); ++i) {
    const Node* ch = src.child(i);
    if (ch->destroy_pending()) continue;
    NodeAccess::add_child(*dst, clone_structure(*ch, ctx, comps));
  }
  return dst;
}

}  // namespace

std::unique_ptr<Node> copy_detached(const Node& original) {
  CopyContext ctx;
  ComponentPairs comps;
  auto root = clone_structure(original, ctx, comps);
  for (auto& [src, dst] : comps)
    for (const auto& f : src->type_info().fields) f.copy(*src, *dst, ctx);
  for (auto& [src, dst] : comps) dst->on_copied_from(*src, ctx);
  return root;
}

Node* instantiate(const Node& original, Node* parent, bool keep_world) {
  auto copy = copy_detached(original);
  Node* raw = copy.get();
  Node* target = parent;
  if (!target) {
    Engine* e = Engine::current_or_null();
    if (!e) throw std::logic_error("instantiate without a parent needs a running engine");
    target = &e->scenes().active().root();
  }
  Vec3 wp = original.position();
  float wr = original.rotation();
  // Place before activation so components wake up where they belong.
  NodeAccess::add_child(*target, std::move(copy));
  if (keep_world) {
    raw->set_position(wp);
    raw->set_rotation(wr);
  }
  NodeAccess::refresh(*raw);
  return raw;
}

}  // namespace mnau::platform
