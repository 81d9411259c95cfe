#pragma once
// rewarded_btn_skript: keeps a rewarded-video button (the hint button) visible only
// while a video is ready, checking every two seconds. The hint button is offered only
// in the levels that have a hint button; other rewarded buttons in any level.
#include "platform/engine/component.h"
#include "platform/engine/node.h"

namespace mnau::game {

class rewarded_btn_skript : public platform::Component {
  MNAU_COMPONENT(rewarded_btn_skript)
 public:
  static constexpr float kInterval = 2;

  platform::Ref<platform::Node> target;
  float cas = kInterval;  // the first check is made on the first frame

  static void describe(platform::FieldTable<rewarded_btn_skript>& t) {
    t.field("target", &rewarded_btn_skript::target);
  }

  // Whether a button of this name may be offered in this level while a video is ready.
  static bool ponuknut(const std::string& name, int level);

 protected:
  void update() override;
};

}  // namespace mnau::game
