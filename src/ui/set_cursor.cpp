/*
 * Switches the mouse cursor between a hand and the arrow, and records in ruka which one was set
 * last. Callers reach it through on_main_camera() and must allow for nullptr.
 */
#include "ui/set_cursor.h"

#include "platform/engine/node.h"
#include "platform/render/camera.h"
#include "platform/resources/resources.h"
#include "platform/ui/cursor.h"

namespace mnau::game {

using namespace platform;

set_cursor* set_cursor::on_main_camera() {
  Camera* cam = Camera::main();
  return cam ? cam->node().get_component<set_cursor>() : nullptr;
}

void set_cursor::ruka_zapni() {
  // Without a picture of its own the system's hand is used, and hotSpot plays no part.
  if (cursorTexture.empty())
    cursor::set(CursorShape::hand);
  else
    cursor::set_picture(Resources::current().assets_dir() / cursorTexture, hotSpot);
  ruka = true;
}

void set_cursor::ruka_vypni() {
  cursor::set(CursorShape::arrow);
  ruka = false;
}

}  // namespace mnau::game
