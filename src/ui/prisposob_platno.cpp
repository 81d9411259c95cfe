/*
 * Chooses on waking and again on every update whether the canvas beside it follows the screen's
 * width or height, so a resized window is picked up without an event.
 */
#include "ui/prisposob_platno.h"

#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/ui/canvas.h"

namespace mnau::game {

using namespace platform;

float prisposob_platno::match_for(Vec2 screen, Vec2 reference) {
  // A size without height has no aspect ratio; the even match avoids dividing by zero.
  if (screen.y <= 0 || reference.y <= 0) return 0.5f;
  // 2000 x 1000 gives 2, above 1.78, so height decides.
  return screen.x / screen.y >= reference.x / reference.y ? 1.0f : 0.0f;
}

void prisposob_platno::apply() {
  if (auto* canvas = get_component<Canvas>())
    canvas->match_width_or_height = match_for(engine()->input().screen_size(), canvas->reference_resolution);
}

}  // namespace mnau::game
