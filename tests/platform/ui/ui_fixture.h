#pragma once
// A headless engine with the interface module, a screen of a chosen size and helpers
// that build canvases and rectangles in code. Pointer input goes through SDL's event
// queue, as on a device.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/ui/ui.h"

namespace mnau::platform::test {

// Writes "node:event" for every pointer event its node gets.
class PointerLog final : public Component {
  MNAU_COMPONENT(PointerLog)
 public:
  std::vector<std::string>* log = nullptr;
  void on_pointer_enter(const PointerEvent&) override { add("enter"); }
  void on_pointer_exit(const PointerEvent&) override { add("exit"); }
  void on_pointer_down(const PointerEvent&) override { add("down"); }
  void on_pointer_up(const PointerEvent&) override { add("up"); }
  void on_pointer_click(const PointerEvent&) override { add("click"); }

 private:
  void add(const char* e) {
    if (log) log->push_back(node().name() + ":" + e);
  }
};

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    register_ui_components();
    EngineConfig c;
    c.assets_dir = MNAU_TEST_ASSETS;
    c.headless = true;
    engine = std::make_unique<Engine>(c);
    set_screen(1920, 1080);
    install_ui(*engine);
  }
  ~UiTest() override {
    engine.reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  Scene& scene() { return engine->scenes().active(); }
  EventSystem& events() { return EventSystem::of(*engine); }
  void set_screen(float w, float h) { engine->input().set_screen_size({w, h}); }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine->frame(1.0 / 60);
  }

  Canvas& canvas(const std::string& name, int sorting_order = 0) {
    Node* n = scene().create_node(name);
    n->add_component<RectTransform>();
    auto& c = n->add_component<Canvas>();
    c.sorting_order = sorting_order;
    return c;
  }
  // A rectangle under parent: anchors, pivot, size delta and anchored position.
  Node* rect(Node* parent, const std::string& name, Vec2 anchored, Vec2 size, Vec2 anchor_min = {0.5f, 0.5f},
             Vec2 anchor_max = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
    Node* n = scene().create_node(name, parent);
    auto& rt = n->add_component<RectTransform>();
    rt.anchor_min = anchor_min;
    rt.anchor_max = anchor_max;
    rt.pivot = pivot;
    rt.size_delta = size;
    n->set_anchored_position(anchored);
    return n;
  }
  // A rectangle with a raycast-target image and a pointer log.
  Node* button(Node* parent, const std::string& name, Vec2 anchored, Vec2 size) {
    Node* n = rect(parent, name, anchored, size);
    n->add_component<Image>();
    n->add_component<PointerLog>().log = &log;
    return n;
  }

  void down(Vec2 p) { inject::pointer_down(p); }
  void move(Vec2 p) { inject::pointer_move(p); }
  void up(Vec2 p) { inject::pointer_up(p); }
  std::vector<std::string> take_log() { return std::exchange(log, {}); }

  std::unique_ptr<Engine> engine;
  std::vector<std::string> log;
};

}  // namespace mnau::platform::test
