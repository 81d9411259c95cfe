#pragma once
// Pointer routing. Each frame, right after input is read, the EventSystem lays the
// canvases out, finds the top-most element under the primary pointer (higher canvas
// sorting order first, then later in the hierarchy first; only images and labels that
// are raycast targets stop the pointer) and delivers pointer enter, exit, down, up and
// click to every enabled component of that element's node. A hit on a node that only
// holds visuals goes to the nearest ancestor with other components (a button under its
// icon). Click needs the down and the up on the same node. When no interface element
// is under the pointer, world objects with colliders get the same events through the
// world picker (the physics module's point query at the main camera's world point).
//
// Drags go to the nearest DragHandler above the pressed element once the pointer has
// moved past a small threshold; the pressed element then gets its up and no click (so
// swiping a page of buttons presses none of them).
#include <functional>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/object.h"

namespace mnau::platform {

class Graphic;
class Node;

struct DragEvent {
  Vec2 screen_position;  // pixels, origin top left
  Vec2 press_position;   // where the pointer went down
  Vec2 delta;            // since the last drag event
};

// Mixed into components that follow drags (scroll views, sliders).
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void on_begin_drag(const DragEvent&) {}
  virtual void on_drag(const DragEvent&) {}
  virtual void on_end_drag(const DragEvent&) {}
};

class EventSystem : public EngineModule {
 public:
  explicit EventSystem(Engine& engine);
  ~EventSystem() override;
  // The engine's event system, added on first use.
  static EventSystem& of(Engine& engine);

  // The top-most raycast-target element under a screen point (nullptr: none).
  Graphic* raycast(Vec2 screen) const;
  // Is the pointer over an interface element now (as of this frame's routing)?
  bool pointer_over_ui() const { return ui_hit_; }
  // The node that gets the pointer's events now, and the one pressed (if any).
  Node* hovered() const { return hovered_.get(); }
  Node* pressed() const { return pressed_.get(); }
  // The node that got the latest pointer down (nullptr: it went down on nothing).
  Node* last_press_target() const { return last_press_target_.get(); }
  bool dragging() const { return dragging_; }

  // World objects under a world point; replaced by the physics hookup.
  using WorldPicker = std::function<Node*(Vec2 world)>;
  void set_world_picker(WorldPicker picker) { world_picker_ = std::move(picker); }

  // Pixels the pointer must move while down before a drag starts (at 1080 px height;
  // scaled with the screen).
  float drag_threshold = 10;

  // For a scripted headless run whose pointer has nothing more to do (a play past its
  // last stroke, which nobody watches): a frame in which the pointer neither is down
  // nor goes down or up then neither lays the canvases out nor routes the pointer, so
  // nothing is entered or left under it. Any pointer action is routed as always.
  void set_resting(bool resting) { resting_ = resting; }

  // --- EngineModule ---
  void frame_begin() override;

 private:
  Node* target_for(Node* hit) const;
  Node* world_target(Vec2 screen) const;
  void send(Node* node, void (*call)(Component&, const PointerEvent&), const PointerEvent& e);

  Engine& engine_;
  int listener_ = 0;
  bool touch_ = false;          // the pointer's last event came from a finger
  bool touch_released_ = false;  // a finger went up: nothing is hovered once it is handled
  bool ui_hit_ = false;
  bool resting_ = false;
  Ref<Node> hovered_, pressed_, last_press_target_;
  Ref<Component> drag_target_;
  DragHandler* drag_handler_ = nullptr;
  bool dragging_ = false;
  Vec2 press_position_{}, last_position_{};
  WorldPicker world_picker_;
};

// Whether the primary pointer is over an interface element in the current engine
// (false without one). The drawing code asks this before starting a stroke.
bool pointer_over_ui();

}  // namespace mnau::platform
