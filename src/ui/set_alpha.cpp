/*
 * Makes its object transparent by one of three routes, tried in a fixed order, of which only the
 * one through the tween library uses the alpha field.
 */
#include "ui/set_alpha.h"

#include "platform/engine/node.h"
#include "platform/render/sprite_renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"

namespace mnau::game {

using namespace platform;

namespace {
template <class T>
void clear_alpha(T& t) {
  Color c = t.color();
  c.a = 0;
  t.set_color(c);
}
}  // namespace

// An Image wins even when vratane_deti is set, and then the children are not touched.
void set_alpha::nastav_alfu() {
  if (auto* img = get_component<Image>()) {
    clear_alpha(*img);
  } else if (vratane_deti) {
    tween::set_alpha(node(), alpha);
  } else if (auto* sprite = get_component<SpriteRenderer>()) {
    clear_alpha(*sprite);
  }
}

}  // namespace mnau::game
