#include "menus/panel_motion.h"

#include "platform/tween/tween.h"

namespace mnau::game {

using namespace platform;

void panel_in(Node& panel) { panel.set_active(true); }

void panel_out(Node& panel, float x, float duration) {
  tween::move_anchored_x(panel, x, duration).ease(Ease::quad_in).on_complete([p = Ref<Node>(&panel)] {
    if (p && !tween::is_tweening(*p)) p->set_active(false);
  });
}

}  // namespace mnau::game
