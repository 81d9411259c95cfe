#include "menus/preloader.h"

#include "core/game.h"
#include "core/menu.h"
#include "platform/engine/engine.h"
#include "platform/tween/tween.h"

namespace mnau::game {

void preloader_skript::start() { _game::spusti_hru(); }

void load_scene::start() {
  platform::tween::delayed_call(2.0f, [] { platform::Engine::current().scenes().load(kGameScene); }).guard(*this);
}

}  // namespace mnau::game
