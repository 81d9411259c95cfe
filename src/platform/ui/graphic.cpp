/*
 * Tests a screen point in the element's own space; without a canvas nothing hits.
 */
#include "platform/ui/graphic.h"

#include "platform/engine/node.h"

namespace mnau::platform {

bool Graphic::hit(Vec2 screen) const {
  UiPlacement p = UiLayout::placement(node());
  if (!p.canvas) return false;
  return p.rect.contains(p.from_screen(screen));
}

}  // namespace mnau::platform
