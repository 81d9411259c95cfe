/*
 * Takes a lower limit from the level once at start, then checks the object's height against it
 * every frame.
 */
#include "gadgets/hranice_skript.h"

#include "core/menu.h"
#include "platform/engine/require.h"
#include "platform/engine/node.h"

namespace mnau::game {

using namespace platform;

void hranice_skript::start() {
  Node& roh = require_child(_menu::running_level(), "roh02", "a bound needs the running level's corner \"roh02\"");
  bottom = roh.position().y - kPodUrovnou;
}

void hranice_skript::update() {
  // With the corner at y = -4 and an offset of 2, bottom is -9 and the object goes below -11.
  if (node().position().y < bottom - bottom_offset) node().destroy();
}

}  // namespace mnau::game
