#include "core/singleton.h"

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/services/app_services.h"

namespace mnau::game {

using namespace platform;

void singleton::awake() {
  Engine& e = *engine();
  if (!playerInstance) {
    playerInstance = this;
    e.scenes().keep_across_loads(node());
  } else {
    // The copy that came with a reloaded scene: out of every search at once.
    node().set_active(false);
    node().destroy();
  }
  AppServices::of(e).keep_screen_awake(true);
}

void singleton::start() {
  // Reload the scene so its objects find the persistent root when they start.
  Engine& e = *engine();
  e.scenes().load(e.scenes().active().name());
}

}  // namespace mnau::game
