/*
 * Registers the interface's component types and the actions that can be bound by name, and wires
 * fonts, pointer events and canvas drawing into an engine. The event system gets a picker that
 * asks physics for world objects, and drawing is added as a module of its own.
 */
#include "platform/ui/ui.h"

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas_renderer.h"

namespace mnau::platform {

void register_ui_components() {
  auto& r = TypeRegistry::global();
  r.add<Canvas>();
  r.add<RectTransform>();
  r.add<RectMask>();
  r.add<Image>();
  r.add<Label>();
  r.add<Button>();
  r.add<Slider>();
  r.add<PagedScrollView>();
  r.add<TextInputField>();
  r.add<FpsCounter>();
  auto& a = UiActions::global();
  a.add<PagedScrollView>("next_page", &PagedScrollView::next_page);
  a.add<PagedScrollView>("previous_page", &PagedScrollView::previous_page);
  a.add<TextInputField>("focus", &TextInputField::focus);
}

void install_ui(Engine& engine) {
  Fonts::global().set_assets_dir(engine.config().assets_dir);
  EventSystem& events = EventSystem::of(engine);
  // World objects: the collider under the pointer in the active scene's physics world
  // (a scene without one has nothing to hit).
  events.set_world_picker([&engine](Vec2 world) -> Node* {
    // Looked up on each pick, so a change of scene needs no new picker.
    auto* pw = engine.scenes().active().find_system<PhysicsWorld>();
    if (!pw) return nullptr;
    Collider2D* c = pw->overlap_point(world, kDefaultRaycastLayers);
    return c ? &c->node() : nullptr;
  });
  // The check for an existing CanvasRenderer keeps a second call from adding another one.
  if (Renderer* r = engine.module<Renderer>(); r && !engine.module<CanvasRenderer>())
    engine.add_module(std::make_unique<CanvasRenderer>(engine, *r));
}

}  // namespace mnau::platform
