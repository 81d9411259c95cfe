/*
 * Copies the strip mesh of the PathLine on the same node into this renderer's mesh, and copies it
 * again only when the line or its mesh version differs from the last one seen.
 */
#include "platform/render/path_line_renderer.h"

#include "platform/engine/node.h"
#include "platform/pathline/path_line.h"

namespace mnau::platform {

PathLineRenderer::PathLineRenderer() { plain_on_software = true; }

std::string PathLineRenderer::texture_path(const std::string& style_texture) {
  // A slash or a dot marks a finished path: "crayon" becomes "art/lines/crayon.svg", while
  // "crayon.png" and an empty name pass through unchanged.
  if (style_texture.empty() || style_texture.find('/') != std::string::npos ||
      style_texture.find('.') != std::string::npos)
    return style_texture;
  return "art/lines/" + style_texture + ".svg";
}

void PathLineRenderer::refresh_mesh() {
  const PathLine* line = node().get_component<PathLine>();
  if (!line) {
    mesh.clear();
    // Forgetting the line makes the next one count as new, so the cleared mesh is filled again
    // even at an unchanged version.
    seen_line_ = nullptr;
    return;
  }
  // Set before the version check, so a new style shows even when the mesh was not rebuilt.
  texture.path = texture_path(line->style_texture());
  if (line == seen_line_ && line->mesh_version() == seen_version_) return;
  seen_line_ = line;
  seen_version_ = line->mesh_version();
  const StripMesh& s = line->mesh();
  mesh.positions = s.positions;
  mesh.uvs = s.uvs;
  mesh.colors = s.colors;
  mesh.indices.assign(s.indices.begin(), s.indices.end());
}

}  // namespace mnau::platform
