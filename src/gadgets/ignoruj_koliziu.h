#pragma once
// ignoruj_koliziu: a collision filter. When it starts, its object's first collider stops
// colliding with the first collider of each object in `objekty` (food that falls through
// a grate the cat stands on, say).
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/engine/node.h"

namespace mnau::game {

class ignoruj_koliziu : public platform::Component {
  MNAU_COMPONENT(ignoruj_koliziu)
 public:
  std::vector<platform::Ref<platform::Node>> objekty;

  static void describe(platform::FieldTable<ignoruj_koliziu>& t) { t.field("objekty", &ignoruj_koliziu::objekty); }

 protected:
  void start() override;
};

}  // namespace mnau::game
