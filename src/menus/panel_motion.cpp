#include "menus/panel_motion.h"

#include "platform/tween/tween.h"

namespace mnau::game {

using namespace platform;

void panel_in(Node& panel) { panel.set_active(true); }

namespace {

// Hides the panel at the end of its way out, unless it came in again meanwhile.
auto hide_when_out(Node& panel) {
  return [p = Ref<Node>(&panel)] {
    if (p && !tween::is_tweening(*p)) p->set_active(false);
  };
}

}  // namespace

void panel_out(Node& panel, float x, float duration) {
  tween::move_anchored_x(panel, x, duration).ease(Ease::quad_in).on_complete(hide_when_out(panel));
}

void panel_out_y(Node& panel, float y, float duration) {
  tween::move_anchored_y(panel, y, duration).ease(Ease::quad_in).on_complete(hide_when_out(panel));
}

}  // namespace mnau::game
