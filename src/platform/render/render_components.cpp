/*
 * Makes the drawing components known to the engine: the camera through its own registration
 * function, the sprite, line, mesh, particle, path line and soft body renderers directly in the
 * global TypeRegistry.
 */
#include "platform/render/render_components.h"

#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_burst.h"
#include "platform/render/path_line_renderer.h"
#include "platform/render/soft_body_renderer.h"
#include "platform/render/sprite_renderer.h"

namespace mnau::platform {

void register_render_components() {
  register_camera_component();
  auto& r = TypeRegistry::global();
  r.add<SpriteRenderer>();
  r.add<LineRenderer>();
  r.add<MeshRenderer>();
  r.add<ParticleBurst>();
  r.add<PathLineRenderer>();
  r.add<SoftBodyRenderer>();
}

}  // namespace mnau::platform
