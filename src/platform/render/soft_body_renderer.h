#pragma once
// Draws a SoftBody on the same node as its deformed look: a fan from the centre to the
// ring (pushed out by the point radius), textured with `texture` mapped onto the rest
// shape, so the picture squashes and stretches with the body.
#include "platform/render/mesh_renderer.h"

namespace mnau::platform {

class SoftBodyRenderer : public MeshRenderer {
  MNAU_COMPONENT(SoftBodyRenderer)
 public:
  static void describe(FieldTable<SoftBodyRenderer>& t) {
    describe_common(t);
    t.field("texture", &SoftBodyRenderer::texture)
        .field("texture_pixels", &SoftBodyRenderer::texture_pixels)
        .range(1, 4096)
        .field("plain_on_software", &SoftBodyRenderer::plain_on_software);
  }

 protected:
  void refresh_mesh() override;
};

}  // namespace mnau::platform
