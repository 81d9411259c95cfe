/*
 * Turns the frame's pointer state into calls on components. Each frame it lays out the canvases,
 * finds the graphic under the pointer or else a world node, and picks the node that is to receive
 * events. Enter and exit go out first, then down, drag and up, so handlers see hover settled
 * before a press. The hovered, pressed and dragged objects are held as references between frames,
 * because a handler may destroy them.
 */
#include "platform/ui/event_system.h"

#include <SDL.h>

#include "platform/engine/component_cast.h"
#include "platform/engine/node.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace mnau::platform {
namespace {

// Searches children from last to first, then the node's own components from last to first, so what
// is drawn on top is found first. A mask that misses the point rules out the whole subtree, its
// own node included.
Graphic* hit_in(Node& n, Vec2 p) {
  if (!n.active_in_hierarchy()) return nullptr;
  if (auto* m = first_component<RectMask>(n); m && m->enabled()) {
    UiPlacement pl = UiLayout::placement(n);
    if (!pl.quad(pl.rect).bounds().contains(p)) return nullptr;
  }
  for (size_t i = n.child_count(); i-- > 0;)
    if (Graphic* g = hit_in(*n.child(i), p)) return g;
  const auto& comps = n.components();
  for (size_t i = comps.size(); i-- > 0;) {
    auto* g = component_as<Graphic>(comps[i].get());
    if (g && g->raycast_target && g->is_active_and_enabled() && g->hit(p)) return g;
  }
  return nullptr;
}

// Enabled state is not looked at: a node whose only button is disabled still takes the hit, and
// send then skips that button.
bool has_receiver(const Node& n) {
  for (const auto& c : n.components())
    if (!c->destroy_pending() && !dynamic_cast<const PointerPassive*>(c.get())) return true;
  return false;
}

// Fills out with the component behind the returned pointer; its reference tells later whether the
// raw pointer may still be used.
DragHandler* drag_handler_above(Node* n, Ref<Component>& out) {
  for (; n; n = n->parent())
    for (const auto& c : n->components())
      if (auto* d = dynamic_cast<DragHandler*>(c.get()); d && c->is_active_and_enabled()) {
        out = c.get();
        return d;
      }
  out.reset();
  return nullptr;
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
  listener_ = engine_.input().add_listener([this](const SDL_Event& e) {
    switch (e.type) {
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION: touch_ = true; break;
      case SDL_FINGERUP:
        touch_ = true;
        touch_released_ = true;
        break;
      case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches, marked with this id; counting them would
        // turn a finger back into a mouse.
        if (e.motion.which != SDL_TOUCH_MOUSEID) touch_ = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID) touch_ = false;
        break;
      default: break;
    }
  });
}

EventSystem::~EventSystem() { engine_.input().remove_listener(listener_); }

EventSystem& EventSystem::of(Engine& engine) {
  if (auto* m = engine.module<EventSystem>()) return *m;
  return engine.add_module(std::make_unique<EventSystem>(engine));
}

Graphic* EventSystem::raycast(Vec2 screen) const {
  auto canvases = Canvas::root_canvases(&engine_);
  // Walks backwards because the top-most canvas comes last in the list.
  for (size_t i = canvases.size(); i-- > 0;)
    if (Graphic* g = hit_in(canvases[i]->node(), screen)) return g;
  return nullptr;
}

Node* EventSystem::target_for(Node* hit) const {
  Canvas* root = UiLayout::root_canvas_of(*hit);
  Node* stop = root ? &root->node() : nullptr;
  // The root canvas node itself is never chosen by this walk; with no receiver below it, the node
  // that was hit gets the events.
  for (Node* n = hit; n && n != stop; n = n->parent())
    if (has_receiver(*n)) return n;
  return hit;
}

Node* EventSystem::world_target(Vec2 screen) const {
  if (!world_picker_) return nullptr;
  Camera* cam = Camera::main();
  if (!cam || cam->engine() != &engine_) return nullptr;
  return world_picker_(cam->screen_to_world(screen));
}

void EventSystem::send(Node* node, void (*call)(Component&, const PointerEvent&), const PointerEvent& e) {
  if (!node) return;
  // The list is copied first because a handler may add or remove components; each one is checked
  // again just before its call.
  std::vector<Ref<Component>> targets;
  targets.reserve(node->components().size());
  for (const auto& c : node->components()) targets.emplace_back(c.get());
  for (auto& r : targets)
    if (Component* c = r.get(); c && !c->destroy_pending() && c->is_active_and_enabled()) call(*c, e);
}

void EventSystem::frame_begin() {
  Input& in = engine_.input();
  if (resting_ && !in.pointer_is_down() && !in.pointer_went_down() && !in.pointer_went_up() && !touch_released_)
    return;
  UiLayout::layout_all(engine_);
  Vec2 p = in.pointer_position();
  // The release is used up here but still counts as present for this frame, so the up can find its
  // target and click.
  bool released = touch_released_;
  touch_released_ = false;
  // A finger that is not touching points at nothing; a mouse always points somewhere.
  bool present = !touch_ || in.pointer_is_down() || in.pointer_went_down() || in.pointer_went_up() || released;

  Graphic* g = present ? raycast(p) : nullptr;
  ui_hit_ = g != nullptr;
  Node* hit_node = g ? &g->node() : (present ? world_target(p) : nullptr);
  Node* target = g ? target_for(hit_node) : hit_node;

  PointerEvent ev{p, p};
  if (Camera* cam = Camera::main(); cam && cam->engine() == &engine_) ev.world_position = cam->screen_to_world(p);

  auto enter = [](Component& c, const PointerEvent& e) { c.on_pointer_enter(e); };
  auto exit = [](Component& c, const PointerEvent& e) { c.on_pointer_exit(e); };
  auto down = [](Component& c, const PointerEvent& e) { c.on_pointer_down(e); };
  auto up = [](Component& c, const PointerEvent& e) { c.on_pointer_up(e); };
  auto click = [](Component& c, const PointerEvent& e) { c.on_pointer_click(e); };

  if (target != hovered_.get()) {
    Node* old = hovered_.get();
    hovered_ = target;
    send(old, exit, ev);
    send(target, enter, ev);
  }

  auto handle_down = [&] {
    pressed_ = target;
    last_press_target_ = target;
    press_position_ = last_position_ = p;
    dragging_ = false;
    drag_handler_ = drag_handler_above(hit_node, drag_target_);
    send(target, down, ev);
  };
  auto end_drag = [&] {
    if (dragging_ && drag_target_ && drag_handler_) drag_handler_->on_end_drag({p, press_position_, p - last_position_});
    dragging_ = false;
    drag_target_.reset();
    drag_handler_ = nullptr;
  };
  auto handle_up = [&] {
    Node* was = pressed_.get();
    // Cleared before sending, so handlers already see nothing pressed. A release over another node
    // gives an up without a click.
    pressed_.reset();
    if (was) {
      send(was, up, ev);
      if (was == target) send(was, click, ev);
    }
    end_drag();
  };

  // A release and a new press in one frame: the old press ends first.
  bool up_first = in.pointer_went_up() && in.pointer_went_down() && in.pointer_is_down();
  if (up_first) handle_up();
  if (in.pointer_went_down()) handle_down();

  if (in.pointer_is_down() && drag_target_ && drag_handler_) {
    // Grows with the screen but never shrinks: 10 pixels at a height of 1080 or less, 20 at 2160.
    float threshold = drag_threshold * std::max(1.0f, in.screen_size().y / 1080.0f);
    if (!dragging_ && Vec2::distance(p, press_position_) > threshold) {
      dragging_ = true;
      // The drag takes over: the pressed element lets go without a click.
      if (Node* was = pressed_.get(); was && was != &drag_target_->node()) {
        // Once cleared, the later release sends neither up nor click. A drag handler on the
        // pressed node itself skips this and keeps its press.
        pressed_.reset();
        send(was, up, ev);
      }
      drag_handler_->on_begin_drag({p, press_position_, p - press_position_});
      // The first delta covers the whole way from the press; later ones count from here, so no
      // movement is reported twice.
      last_position_ = p;
    } else if (dragging_ && !(p == last_position_)) {
      drag_handler_->on_drag({p, press_position_, p - last_position_});
      last_position_ = p;
    }
  } else if (!drag_target_) {
    // The handler's component is gone or there was none, so the raw pointer must not be kept.
    drag_handler_ = nullptr;
  }

  // A press and release inside one frame arrive here with the down already handled, so a quick tap
  // still clicks.
  if (in.pointer_went_up() && !up_first) handle_up();

  // Runs after the release, so a lifted finger gives up, click and then exit.
  if (touch_ && !in.pointer_is_down() && hovered_) {
    Node* old = hovered_.get();
    hovered_.reset();
    send(old, exit, ev);
  }
}

// Only looks the event system up and does not add one, so the answer is false until something else
// has.
bool pointer_over_ui() {
  Engine* e = Engine::current_or_null();
  if (!e) return false;
  auto* es = e->module<EventSystem>();
  return es && es->pointer_over_ui();
}

}  // namespace mnau::platform
