#include "platform/render/render_components.h"

#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_burst.h"
#include "platform/render/sprite_renderer.h"
#ifdef MNAU_RENDER_PATHLINE
#include "platform/render/path_line_renderer.h"
#endif
#ifdef MNAU_RENDER_SOFTBODY
#include "platform/render/soft_body_renderer.h"
#endif

namespace mnau::platform {

void register_render_components() {
  register_camera_component();
  auto& r = TypeRegistry::global();
  r.add<SpriteRenderer>();
  r.add<LineRenderer>();
  r.add<MeshRenderer>();
  r.add<ParticleBurst>();
#ifdef MNAU_RENDER_PATHLINE
  r.add<PathLineRenderer>();
#endif
#ifdef MNAU_RENDER_SOFTBODY
  r.add<SoftBodyRenderer>();
#endif
}

}  // namespace mnau::platform
