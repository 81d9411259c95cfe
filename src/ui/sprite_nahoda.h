#pragma once
// sprite_nahoda: shows one picture of a list, picked at random when it starts.
#include <vector>

#include "platform/engine/component.h"
#include "platform/render/sprite.h"

namespace mnau::game {

class sprite_nahoda : public platform::Component {
  MNAU_COMPONENT(sprite_nahoda)
 public:
  std::vector<platform::Sprite> obrazky;

  static void describe(platform::FieldTable<sprite_nahoda>& t) { t.field("obrazky", &sprite_nahoda::obrazky); }

 protected:
  void start() override;
};

}  // namespace mnau::game
