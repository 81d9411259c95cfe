#pragma once
// Registers the rendering components for content: Camera, SpriteRenderer,
// LineRenderer, MeshRenderer, ParticleBurst and the kit renderers that are built in.
namespace mnau::platform {

void register_render_components();

}  // namespace mnau::platform
