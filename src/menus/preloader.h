#pragma once
// The start-up scene: restores time and sound, then loads the game scene after 2 s.
#include "platform/engine/component.h"

namespace mnau::game {

class preloader_skript : public platform::Component {
  MNAU_COMPONENT(preloader_skript)
 protected:
  void start() override;
};

class load_scene : public platform::Component {
  MNAU_COMPONENT(load_scene)
 protected:
  void start() override;
};

}  // namespace mnau::game
