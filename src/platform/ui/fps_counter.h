#pragma once
// FpsCounter: the frame-rate read-out. Counts frames over unscaled time and shows the
// rate in `label` when one is set, otherwise draws it itself in the top left corner
// of the screen, above every canvas.
#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace mnau::platform {

class Engine;
class Label;

class FpsCounter : public Component {
  MNAU_COMPONENT(FpsCounter)
 public:
  float update_interval = 0.5f;  // seconds between updates of the read-out
  float font_size = 28;          // pixels on a 1080 pixel high screen
  Color color{1, 1, 1, 1};
  Ref<Label> label;

  static void describe(FieldTable<FpsCounter>& t);

  float fps() const { return fps_; }
  const std::string& text() const { return text_; }

  // Enabled read-outs of this engine that draw themselves.
  static std::vector<FpsCounter*> drawn_by_itself(const Engine* engine);

 protected:
  void on_enable() override;
  void on_disable() override;
  void update() override;

 private:
  float fps_ = 0;
  double elapsed_ = 0;
  int frames_ = 0;
  std::string text_ = "-- FPS";
};

}  // namespace mnau::platform
