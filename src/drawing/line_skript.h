#pragma once
// line_skript: a level decoration that draws a line through a list of objects (a rope
// between two posts) and follows them as they move.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/node.h"

namespace mnau::platform {
class LineRenderer;
}

namespace mnau::game {

class line_skript : public platform::Component {
  MNAU_COMPONENT(line_skript)
 public:
  std::vector<platform::Ref<platform::Node>> objekty;

  static void describe(platform::FieldTable<line_skript>& t) { t.field("objekty", &line_skript::objekty); }

 protected:
  void start() override;
  void update() override;

 private:
  platform::Ref<platform::LineRenderer> ciara_;
};

}  // namespace mnau::game
