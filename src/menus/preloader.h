#pragma once
// The start-up scene: restores time and sound, prepares the game scene in the
// background while the title shows, fills the loading bar "Canvas/bar" with the load
// and lets the game scene in after 2 s.
#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/node.h"

namespace mnau::platform {
class SceneLoad;
class Image;
}  // namespace mnau::platform

namespace mnau::game {

class preloader_skript : public platform::Component {
  MNAU_COMPONENT(preloader_skript)
 protected:
  void start() override;
};

class load_scene : public platform::Component {
  MNAU_COMPONENT(load_scene)
 public:
  static constexpr float kHold = 2.0f;
  // Share of the bar filled: the time shown so far, never ahead of the load.
  float podiel() const;

 protected:
  void start() override;
  void update() override;

 private:
  std::shared_ptr<platform::SceneLoad> load_;
  platform::Ref<platform::Image> vypln_;
  double zaciatok_ = 0;
};

}  // namespace mnau::game
