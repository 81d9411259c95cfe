#pragma once
// Panels that slide in and out along their anchored position. A panel that is out is
// hidden as well, so no screen shape shows it beside the view and no frame lays it out.
#include "platform/engine/node.h"

namespace mnau::game {

// Shows the panel where it is; the caller tweens it in.
void panel_in(platform::Node& panel);
// Tweens the panel's anchored x to `x` with quadratic ease-in and hides it there,
// unless a later tween (it came in again) is still moving it.
void panel_out(platform::Node& panel, float x, float duration);
// The same along the anchored vertical position.
void panel_out_y(platform::Node& panel, float y, float duration);

}  // namespace mnau::game
