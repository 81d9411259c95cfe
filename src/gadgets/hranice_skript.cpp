#include "gadgets/hranice_skript.h"

#include "core/menu.h"
#include "platform/engine/content_error.h"
#include "platform/engine/node.h"

namespace mnau::game {

using namespace platform;

void hranice_skript::start() {
  Node* uroven = _menu::akt_uroven();
  Node* roh = uroven ? uroven->find("roh02") : nullptr;
  if (!roh)
    throw ContentError(uroven ? uroven->name() : "", node().path(), "hranice_skript",
                       "a bound needs the running level's corner \"roh02\"");
  bottom = roh->position().y - kPodUrovnou;
}

void hranice_skript::update() {
  if (node().position().y < bottom - bottom_offset) node().destroy();
}

}  // namespace mnau::game
