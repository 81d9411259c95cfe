#include "ui/ukazovac_buttonu_skript.h"

#include "core/menu.h"
#include "platform/engine/require.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"

namespace mnau::game {

using namespace platform;

bool ukazovac_buttonu_skript::skryte(int min_lev, int min_st, int levelka, int stars) {
  return (min_lev != 0 && levelka < min_lev) || (min_st != 0 && stars < min_st);
}

void ukazovac_buttonu_skript::start() {
  if (!target) throw content_error_at(node(), "", "ukazovac_buttonu_skript.target", "no target set");
  // The star total is only summed when a star threshold asks for it.
  int stars = min_stars != 0 ? _menu::stars() : 0;
  if (skryte(min_levelka, min_stars, _menu::levelka, stars)) target->set_active(false);
}

}  // namespace mnau::game
