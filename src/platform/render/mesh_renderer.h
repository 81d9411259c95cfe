#pragma once
// A textured triangle mesh in the node's space with vertex colours. The path-line and
// soft-body renderers fill it from their kits every frame; content can also give one.
#include <vector>

#include "platform/render/sprite.h"
#include "platform/render/world_renderer.h"

namespace mnau::platform {

struct Mesh {
  std::vector<Vec2> positions;  // node space
  std::vector<Vec2> uvs;        // 0..1 of the texture region (no wrapping); may be empty
  std::vector<Color> colors;    // per vertex; may be empty (white)
  std::vector<int> indices;     // triangle list
  void clear() {
    positions.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
  }
  bool empty() const { return positions.empty() || indices.empty(); }
};

class MeshRenderer : public WorldRenderer {
  MNAU_COMPONENT(MeshRenderer)
 public:
  Sprite texture;  // optional; plain vertex colours without
  // Longest side, in pixels, to rasterise an SVG texture at (before the screen's scale
  // relative to 1080 lines).
  int texture_pixels = 256;
  // On the software renderer, draw in the texture's mean colour, opaque unless the
  // tint or the vertex colours are not, instead of the texture (textured and blended
  // triangles are slow there; long strips would cost several ms each).
  bool plain_on_software = false;
  Mesh mesh;

  static void describe(FieldTable<MeshRenderer>& t) {
    describe_common(t);
    t.field("texture", &MeshRenderer::texture)
        .field("texture_pixels", &MeshRenderer::texture_pixels)
        .range(1, 4096)
        .field("plain_on_software", &MeshRenderer::plain_on_software)
        .custom("mesh", load_mesh,
                [](const MeshRenderer& s, MeshRenderer& d, const CopyContext&) { d.mesh = s.mesh; });
  }
  // {"positions": [[x,y],...], "uvs": [...], "colors": [...], "indices": [...]}
  static void load_mesh(MeshRenderer& r, const Json& j, LoadContext& ctx);

  void draw(DrawContext& ctx) override;

 protected:
  // Called before drawing: subclasses refresh `mesh` (and `texture`) from their source.
  virtual void refresh_mesh() {}
  // Draws `m` (node space) with the node's world matrix.
  void draw_mesh(DrawContext& ctx, const Mesh& m, const Sprite& tex);

 private:
  std::vector<Vertex> vertices_;
};

}  // namespace mnau::platform
