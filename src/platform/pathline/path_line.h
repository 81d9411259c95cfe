#pragma once
// PathLine: a polyline in its node's space that becomes a textured strip with round caps
// and joins, plus colliders along it, on every full rebuild (the strip is made when it is
// first read, by whoever draws it). Drawing code edits the vertex list on each pointer
// move and rebuilds; the rebuild is linear in the vertex count and reuses the line's one
// collider component.
//
// Colliders: with collider mode solid or trigger, the rebuild keeps one PathCollider2D
// on the node (made on the first rebuild, or the one the content gave) filled with the
// smoothed path. Like any collider it sits on the nearest RigidBody2D up the hierarchy
// (a static body when there is none), on the node's layer. Switching that collider off
// (a dot's strip collider) survives later rebuilds. Copies rebuild their shapes from
// the copied path, never from the original's fixtures.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/engine/math.h"
#include "platform/pathline/path_collider.h"
#include "platform/pathline/path_geometry.h"

namespace mnau::platform {

enum class PathColliderMode { None, Solid, Trigger };

class PathLine final : public Component {
  MNAU_COMPONENT(PathLine)
 public:
  // Fields: "vertices" ([[x, y], ...]), "closed", "subdivisions", "vertex_color",
  // "width", "style_texture", "collider" ("none" | "solid" | "trigger"),
  // "collider_kind" ("capsule" | "box"), "friction", "bounciness".
  static void describe(FieldTable<PathLine>& t);

  // --- the path (node-local); edits take effect at the next full_rebuild() ---
  const std::vector<Vec2>& vertices() const { return vertices_; }
  int vertex_count() const { return static_cast<int>(vertices_.size()); }
  // Out-of-range indices throw std::out_of_range naming the line.
  Vec2 vertex(int index) const;
  void append_vertex(Vec2 p) { vertices_.push_back(p); }
  // index 0..count (count appends).
  void insert_vertex(int index, Vec2 p);
  void remove_vertex(int index);
  void set_vertex(int index, Vec2 p);
  void set_vertices(std::vector<Vec2> vertices) { vertices_ = std::move(vertices); }
  void clear_vertices() { vertices_.clear(); }

  bool closed() const { return closed_; }
  void set_closed(bool closed) { closed_ = closed; }
  // Catmull-Rom pieces per segment, 0..kMaxSubdivisions; 0 or 1: straight segments.
  // (More is no smoother on screen and multiplies the vertices of every rebuild.)
  static constexpr int kMaxSubdivisions = 32;
  int subdivisions() const { return subdivisions_; }
  void set_subdivisions(int n) { subdivisions_ = std::clamp(n, 0, kMaxSubdivisions); }
  Color vertex_color() const { return vertex_color_; }
  void set_vertex_color(Color c) { vertex_color_ = c; }
  float width() const { return width_; }
  void set_width(float w) { width_ = w < 0 ? 0 : w; }
  // Name of the line style's texture, for the renderer.
  const std::string& style_texture() const { return style_texture_; }
  void set_style_texture(std::string name) { style_texture_ = std::move(name); }

  PathColliderMode collider_mode() const { return collider_mode_; }
  void set_collider_mode(PathColliderMode m) { collider_mode_ = m; }
  PathColliderKind collider_kind() const { return collider_kind_; }
  void set_collider_kind(PathColliderKind k) { collider_kind_ = k; }
  float friction() const { return friction_; }
  void set_friction(float f) { friction_ = f; }
  float bounciness() const { return bounciness_; }
  void set_bounciness(float b) { bounciness_ = b; }

  // Rebuilds the strip and the colliders from the current settings. Works on lines in
  // templates and on inactive nodes too (their shapes appear when they become active).
  void full_rebuild();

  // --- results of the last rebuild ---
  const StripMesh& mesh() const;
  // The smoothed path the strip and the colliders follow (node-local).
  const std::vector<Vec2>& smoothed_path() const { return smoothed_; }
  // Counts rebuilds, so a renderer refreshes its copy only when the strip changed.
  uint64_t mesh_version() const { return mesh_version_; }
  bool built() const { return built_; }
  // The line's collider (nullptr with collider mode none before any rebuild made one).
  PathCollider2D* collider() const;

  void on_copied_from(const Component& original, const CopyContext& ctx) override;

 protected:
  // A line that was never rebuilt builds itself when it first wakes up.
  void awake() override;

 private:
  void check_index(int index, int limit, const char* what) const;

  std::vector<Vec2> vertices_;
  bool closed_ = false;
  int subdivisions_ = 0;
  Color vertex_color_{};
  float width_ = 0.2f;
  std::string style_texture_;
  PathColliderMode collider_mode_ = PathColliderMode::Solid;
  PathColliderKind collider_kind_ = PathColliderKind::Capsule;
  float friction_ = 0.4f;
  float bounciness_ = 0.0f;

  std::vector<Vec2> smoothed_;
  // Built from the smoothed path on the first read after a rebuild (mesh()).
  mutable StripMesh mesh_;
  mutable bool strip_stale_ = false;
  StripStyle strip_style_;
  bool strip_closed_ = false;
  uint64_t mesh_version_ = 0;
  bool built_ = false;
};

// Registers PathLine and PathCollider2D for content.
void register_pathline_components();

}  // namespace mnau::platform
