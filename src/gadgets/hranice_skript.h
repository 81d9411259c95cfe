#pragma once
// hranice_skript: destroys its object once it has fallen well below the level - 5 units
// under the running level's corner "roh02" and bottom_offset more. (So the corner
// "roh02" of a level with bounds is its lower one, or bottom_offset makes up for it.)
#include "platform/engine/component.h"
#include "platform/engine/fields.h"

namespace mnau::game {

class hranice_skript : public platform::Component {
  MNAU_COMPONENT(hranice_skript)
 public:
  float bottom_offset = 0;
  float bottom = 0;

  static constexpr float kPodUrovnou = 5;

  static void describe(platform::FieldTable<hranice_skript>& t) {
    t.field("bottom_offset", &hranice_skript::bottom_offset);
  }

 protected:
  void start() override;
  void update() override;
};

}  // namespace mnau::game
