/*
 * Describes how a path line loads its fields from content, guards its vertex list and turns it
 * into a drawn strip and a collider. Vertex edits change the list alone; full_rebuild smooths it,
 * notes the strip settings, passes the smoothed path to the collider and raises the version. The
 * strip itself waits for mesh(), which builds it from that noted state on the first read. A copy
 * takes over the results of the original's last rebuild, so it needs no rebuild of its own to be
 * drawn.
 */
#include "platform/pathline/path_line.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/engine/node.h"

namespace mnau::platform {

void PathLine::describe(FieldTable<PathLine>& t) {
  t.field("vertices", &PathLine::vertices_)
      .field("closed", &PathLine::closed_)
      .custom(
          "subdivisions",
          [](PathLine& l, const Json& j, LoadContext& ctx) {
            FieldCodec<int>::load(l.subdivisions_, j, ctx);
            // The value is stored before it is checked, so the member already holds the refused
            // number when fail is called.
            if (l.subdivisions_ < 0) ctx.fail("expected 0 or more, got " + j.dump());
          },
          [](const PathLine& s, PathLine& d, const CopyContext&) { d.subdivisions_ = s.subdivisions_; })
      .range(0, kMaxSubdivisions)
      .field("vertex_color", &PathLine::vertex_color_)
      .custom(
          "width",
          [](PathLine& l, const Json& j, LoadContext& ctx) {
            FieldCodec<float>::load(l.width_, j, ctx);
            // Written as a negated comparison so that NaN is refused along with zero and negative
            // widths.
            if (!(l.width_ > 0)) ctx.fail("expected a width above 0, got " + j.dump());
          },
          [](const PathLine& s, PathLine& d, const CopyContext&) { d.width_ = s.width_; })
      .field("style_texture", &PathLine::style_texture_)
      .enumeration("collider", &PathLine::collider_mode_,
                   {{"none", PathColliderMode::None},
                    {"solid", PathColliderMode::Solid},
                    {"trigger", PathColliderMode::Trigger}})
      .enumeration("collider_kind", &PathLine::collider_kind_,
                   {{"capsule", PathColliderKind::Capsule}, {"box", PathColliderKind::Box}})
      .field("friction", &PathLine::friction_)
      .field("bounciness", &PathLine::bounciness_);
}

// limit is exclusive, and `what` names the operation in the message.
void PathLine::check_index(int index, int limit, const char* what) const {
  if (index < 0 || index >= limit)
    throw std::out_of_range(std::string("PathLine on '") + node().name() + "': " + what + " index " +
                            std::to_string(index) + " outside 0.." + std::to_string(limit - 1));
}

Vec2 PathLine::vertex(int index) const {
  check_index(index, vertex_count(), "vertex");
  return vertices_[static_cast<size_t>(index)];
}

void PathLine::insert_vertex(int index, Vec2 p) {
  // The limit is one past the count so that inserting at the end works: with 3 vertices index 3
  // appends, while 4 throws with "outside 0..3".
  check_index(index, vertex_count() + 1, "insert");
  vertices_.insert(vertices_.begin() + index, p);
}

void PathLine::remove_vertex(int index) {
  check_index(index, vertex_count(), "remove");
  vertices_.erase(vertices_.begin() + index);
}

void PathLine::set_vertex(int index, Vec2 p) {
  check_index(index, vertex_count(), "vertex");
  vertices_[static_cast<size_t>(index)] = p;
}

PathCollider2D* PathLine::collider() const { return node().get_component<PathCollider2D>(); }

const StripMesh& PathLine::mesh() const {
  // The members written here are mutable, so a const reader can trigger the build; later reads
  // return the same strip until the next rebuild.
  if (strip_stale_) {
    build_strip(smoothed_, strip_closed_, strip_style_, mesh_);
    strip_stale_ = false;
  }
  return mesh_;
}

void PathLine::full_rebuild() {
  smooth_path(vertices_, closed_, subdivisions_, smoothed_);
  // The strip is only for drawing: built from these settings when it is first read, so
  // a line nobody draws (a headless play) never builds one.
  strip_style_ = StripStyle{};
  // These are snapshots: a later set_width or set_vertex_color does not reach the strip until the
  // next full_rebuild.
  strip_style_.width = width_;
  strip_style_.color = vertex_color_;
  strip_closed_ = closed_;
  strip_stale_ = true;

  PathCollider2D* c = collider();
  // Mode None never creates a collider, but one that already exists stays on the node and gets an
  // empty path below.
  if (collider_mode_ != PathColliderMode::None && !c) c = &node().add_component<PathCollider2D>();
  if (c) {
    // The setters rebuild shapes one by one; only touch what changed, then set the path
    // (one rebuild of all shapes).
    bool trigger = collider_mode_ == PathColliderMode::Trigger;
    if (c->is_trigger() != trigger) c->set_trigger(trigger);
    if (c->friction() != friction_) c->set_friction(friction_);
    if (c->bounciness() != bounciness_) c->set_bounciness(bounciness_);
    // A static empty vector lets the reference below bind to either path without copying.
    static const std::vector<Vec2> kNone;
    const std::vector<Vec2>& path = collider_mode_ == PathColliderMode::None ? kNone : smoothed_;
    // The collider takes half the width as its radius: a width of 0.2 gives 0.1 on each side of
    // the path.
    c->set_path(path, closed_, width_ * 0.5f, collider_kind_);
  }
  built_ = true;
  ++mesh_version_;
}

void PathLine::awake() {
  // A line without vertices stays unbuilt here, and one that was built before waking is not built
  // twice.
  if (!built_ && !vertices_.empty()) full_rebuild();
}

void PathLine::on_copied_from(const Component& original, const CopyContext&) {
  const auto& o = static_cast<const PathLine&>(original);
  // The copied collider holds the copied path and makes its own shapes; the strip is
  // plain data.
  smoothed_ = o.smoothed_;
  mesh_ = o.mesh_;
  strip_style_ = o.strip_style_;
  strip_closed_ = o.strip_closed_;
  // If the original's strip was still waiting to be built, the copy inherits that state and builds
  // its own from the copied path and style.
  strip_stale_ = o.strip_stale_;
  built_ = o.built_;
  mesh_version_ = o.mesh_version_;
}

void register_pathline_components() {
  TypeRegistry::global().add<PathLine>();
  TypeRegistry::global().add<PathCollider2D>();
}

}  // namespace mnau::platform
