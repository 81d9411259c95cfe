/*
 * Fills the renderer's mesh from the soft body's current shape, through a scratch buffer reused
 * per thread, and empties it while no built body is there.
 */
#include "platform/render/soft_body_renderer.h"

#include "platform/engine/node.h"
#include "platform/softbody/soft_body.h"

namespace mnau::platform {

void SoftBodyRenderer::refresh_mesh() {
  const SoftBody* body = node().get_component<SoftBody>();
  if (!body || !body->built()) {
    mesh.clear();
    return;
  }
  thread_local SoftBodyMesh look;
  body->build_mesh(look);
  mesh.positions = look.positions;
  mesh.uvs = look.uvs;
  mesh.colors.clear();
  mesh.indices = look.indices;
}

}  // namespace mnau::platform
