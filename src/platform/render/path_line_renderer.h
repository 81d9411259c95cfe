#pragma once
// Draws the strip a PathLine on the same node built at its last rebuild, in the line's
// vertex colour and style texture. The style texture is an art path
// ("art/lines/crayon.svg"); a bare name ("crayon") means "art/lines/<name>.svg".
// Switching this renderer off hides the line and keeps its colliders.
#include "platform/render/mesh_renderer.h"

namespace mnau::platform {

class PathLine;

class PathLineRenderer : public MeshRenderer {
  MNAU_COMPONENT(PathLineRenderer)
 public:
  PathLineRenderer();
  static void describe(FieldTable<PathLineRenderer>& t) {
    describe_common(t);
    t.field("texture_pixels", &PathLineRenderer::texture_pixels)
        .range(1, 4096)
        .field("plain_on_software", &PathLineRenderer::plain_on_software);
  }
  // Art path of a style texture name.
  static std::string texture_path(const std::string& style_texture);

 protected:
  void refresh_mesh() override;

 private:
  uint64_t seen_version_ = ~0ull;
  const PathLine* seen_line_ = nullptr;
};

}  // namespace mnau::platform
