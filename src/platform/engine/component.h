#pragma once
// Components: behaviour attached to a node, called by the engine through the
// lifecycle below. Lifecycle calls are protected; callbacks that other platform
// modules deliver (triggers, soft-body collisions, pointer events) are public.
#include "platform/engine/fields.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace mnau::platform {

class Node;
class Engine;
class Scene;
class Collider2D;          // physics
struct SoftBodyCollision;  // soft-body kit

struct PointerEvent {
  Vec2 screen_position;  // pixels, origin top-left
  Vec2 world_position;   // through the main camera
};

class Component : public Object {
 public:
  ~Component() override;
  virtual const TypeInfo& type_info() const = 0;

  Node& node() const { return *node_; }
  Scene* scene() const;
  Engine* engine() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // Enabled, on a node active in the hierarchy of a running scene.
  bool is_active_and_enabled() const;
  bool started() const { return started_; }

  // Removed at the end of the frame.
  void destroy();
  bool destroy_pending() const { return destroy_pending_; }

  template <class T>
  T* get_component() const;

  // Called after a copy's fields have been set from the original, for state that is
  // not in the field table. References inside the copy can be remapped with ctx.
  virtual void on_copied_from(const Component& /*original*/, const CopyContext& /*ctx*/) {}
  // Called after the component's fields have been read from content.
  virtual void on_loaded(LoadContext& /*ctx*/) {}

  // Delivered after the physics step.
  virtual void on_trigger_enter(Collider2D& /*other*/) {}
  virtual void on_trigger_exit(Collider2D& /*other*/) {}
  virtual void on_collision(const SoftBodyCollision& /*collision*/) {}
  // Delivered by the interface module's pointer routing.
  virtual void on_pointer_enter(const PointerEvent&) {}
  virtual void on_pointer_exit(const PointerEvent&) {}
  virtual void on_pointer_down(const PointerEvent&) {}
  virtual void on_pointer_up(const PointerEvent&) {}
  virtual void on_pointer_click(const PointerEvent&) {}

  // Whether the type has any of fixed_update, update or late_update of its own; one
  // that has none is left out of the engine's update list (calling it would do
  // nothing). Types declared with MNAU_COMPONENT answer from their declarations.
  virtual bool has_frame_calls() const { return true; }

 protected:
  Component() = default;
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void start() {}
  virtual void fixed_update() {}
  virtual void update() {}
  virtual void late_update() {}
  virtual void on_destroy() {}

 private:
  friend class Node;
  friend class Engine;
  void activate();    // node became active in a running scene
  void deactivate();  // node became inactive
  void teardown();    // before destruction

  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enable_called_ = false;
  bool started_ = false;
  bool destroy_pending_ = false;
  int live_index_ = -1;  // slot in the engine's update list while enabled
};

}  // namespace mnau::platform
