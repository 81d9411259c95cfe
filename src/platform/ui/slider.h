#pragma once
// Slider: a value between min_value and max_value picked by pressing or dragging along
// the control. The handle's anchors follow the value across its parent, the fill's
// right anchor too.
#include <functional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/event_system.h"

namespace mnau::platform {

class Slider : public Component, public DragHandler {
  MNAU_COMPONENT(Slider)
 public:
  float min_value = 0;
  float max_value = 1;
  bool whole_numbers = false;
  bool interactable = true;
  Ref<Node> handle;
  Ref<Node> fill;

  static void describe(FieldTable<Slider>& t);

  float value() const { return value_; }
  // Clamped (and rounded with whole_numbers); listeners hear of a change when notify.
  void set_value(float v, bool notify = true);
  float normalized_value() const;
  void set_range(float min, float max);

  int add_listener(std::function<void(float)> listener);
  void remove_listener(int id);

  void on_pointer_down(const PointerEvent& e) override;
  void on_begin_drag(const DragEvent& e) override { on_drag(e); }
  void on_drag(const DragEvent& e) override;

 protected:
  void start() override { refresh_visuals(); }

 private:
  void set_from_screen(Vec2 screen);
  void refresh_visuals();
  float value_ = 0;
  std::vector<std::pair<int, std::function<void(float)>>> listeners_;
  int next_listener_ = 1;
};

}  // namespace mnau::platform
