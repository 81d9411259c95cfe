#pragma once
// set_cursor (on the main camera): the hand cursor over controls and the default one
// elsewhere; the controls' feedback components ask it.
#include <string>

#include "platform/engine/component.h"

namespace mnau::game {

class set_cursor : public platform::Component {
  MNAU_COMPONENT(set_cursor)
 public:
  std::string cursorTexture;  // art path; empty: the system's hand
  int cursorMode = 0;         // kept for content; the platform has one cursor mode
  platform::Vec2 hotSpot{0, 0};
  bool ruka = false;

  static void describe(platform::FieldTable<set_cursor>& t) {
    t.field("cursorTexture", &set_cursor::cursorTexture)
        .field("cursorMode", &set_cursor::cursorMode)
        .field("hotSpot", &set_cursor::hotSpot);
  }

  // The main camera's cursor component, or nullptr.
  static set_cursor* on_main_camera();

  void ruka_zapni();
  void ruka_vypni();

  // A collider of this object under the mouse asks for the hand too.
  void on_pointer_enter(const platform::PointerEvent&) override { ruka_zapni(); }
  void on_pointer_exit(const platform::PointerEvent&) override { ruka_vypni(); }

 protected:
  // A new scene starts with the arrow: the button that switched scenes got no exit.
  void start() override { ruka_vypni(); }
};

}  // namespace mnau::game
