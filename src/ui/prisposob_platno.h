#pragma once
// prisposob_platno (beside a Canvas): keeps the whole 1920 x 1080 design on screen
// whatever the window's shape. A window wider than 16:9 matches the canvas to its
// height and a narrower one to its width, so the canvas only ever gains room at the
// sides or above and below, and nothing designed for the reference is cut off.
#include "platform/engine/component.h"

namespace mnau::game {

class prisposob_platno : public platform::Component {
  MNAU_COMPONENT(prisposob_platno)
 public:
  // The canvas match for a screen of this size (0: width, 1: height).
  static float match_for(platform::Vec2 screen, platform::Vec2 reference);

 protected:
  void awake() override { apply(); }
  void update() override { apply(); }

 private:
  void apply();
};

}  // namespace mnau::game
