/*
 * Gives the sprite renderer beside it one random picture from the list when it starts.
 */
#include "ui/sprite_nahoda.h"

#include "core/moje.h"
#include "platform/engine/log.h"
#include "platform/render/sprite_renderer.h"

namespace mnau::game {

using namespace platform;

void sprite_nahoda::start() {
  // An empty list is logged and the sprite stays as it was; going on would index into nothing.
  if (obrazky.empty()) {
    log::error("CHYBA !!!  nemas priradene ziadne obrazky!!!");
    return;
  }
  int i = _moje::random_range(0, static_cast<int>(obrazky.size()) - 1);
  if (auto* r = get_component<SpriteRenderer>()) r->sprite = obrazky[static_cast<size_t>(i)];
}

}  // namespace mnau::game
