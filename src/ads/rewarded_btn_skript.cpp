#include "ads/rewarded_btn_skript.h"

#include "ads/ogury_skript.h"
#include "core/level_numbers.h"
#include "core/menu.h"
#include "platform/engine/engine.h"

namespace mnau::game {

using namespace platform;

bool rewarded_btn_skript::ponuknut(const std::string& name, int level) {
  // Nothing is offered in the menu (level 0) or the first three levels.
  if (level <= 3) return false;
  return name != "hint_btn" || has_hint_button(level);
}

void rewarded_btn_skript::update() {
  if (!target) return;
  cas += engine()->time().delta();
  if (cas <= kInterval) return;
  cas = 0;
  if (!ogury_skript::rewarded_pripravene())
    target->set_active(false);
  else if (ponuknut(target->name(), _menu::hrana_levelka))
    target->set_active(true);
}

}  // namespace mnau::game
