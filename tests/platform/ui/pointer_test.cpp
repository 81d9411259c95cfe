// Pointer routing through the real input path: SDL events, Engine::frame, EventSystem.
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "ui_fixture.h"

namespace mnau::platform::test {
namespace {

using Log = std::vector<std::string>;

class PointerTest : public UiTest {
 protected:
  void SetUp() override { root = &canvas("Canvas").node(); }
  Node* root = nullptr;
};

TEST_F(PointerTest, TopMostElementWins) {
  // b is a later sibling of a, so it is drawn over it; both cover the centre.
  Node* a = button(root, "a", {0, 0}, {200, 200});
  Node* b = button(root, "b", {50, 0}, {200, 200});
  // A canvas of higher order wins over everything in a lower one, whatever came first.
  Node* top_root = &canvas("Top", 2).node();
  Node* c = button(top_root, "c", {-150, 0}, {100, 100});
  frame();

  move({980, 540});  // a and b overlap here
  frame();
  EXPECT_EQ(take_log(), (Log{"b:enter"}));
  move({880, 540});  // only a
  frame();
  EXPECT_EQ(take_log(), (Log{"b:exit", "a:enter"}));
  move({810, 540});  // c over a
  frame();
  EXPECT_EQ(take_log(), (Log{"a:exit", "c:enter"}));
  EXPECT_TRUE(events().pointer_over_ui());
  EXPECT_EQ(events().raycast({810, 540})->node().name(), "c");
  move({100, 100});  // nothing
  frame();
  EXPECT_EQ(take_log(), (Log{"c:exit"}));
  EXPECT_FALSE(events().pointer_over_ui());
  EXPECT_FALSE(pointer_over_ui());
  (void)a, (void)b, (void)c;
}

TEST_F(PointerTest, ClickNeedsDownAndUpOnTheSameElement) {
  button(root, "a", {-300, 0}, {200, 200});
  button(root, "b", {300, 0}, {200, 200});
  frame();

  down({660, 540});
  frame();
  up({660, 540});
  frame();
  EXPECT_EQ(take_log(), (Log{"a:enter", "a:down", "a:up", "a:click"}));

  // Pressed on a, released on b: a hears its up, nobody clicks.
  down({660, 540});
  frame();
  move({1260, 540});
  frame();
  up({1260, 540});
  frame();
  EXPECT_EQ(take_log(), (Log{"a:down", "a:exit", "b:enter", "a:up"}));

  // Pressed on empty space, released on b: no click either.
  move({100, 100});
  down({100, 100});
  frame();
  up({1260, 540});
  frame();
  EXPECT_EQ(take_log(), (Log{"b:exit", "b:enter"}));

  // A tap within one frame still clicks.
  down({1260, 540});
  up({1260, 540});
  frame();
  EXPECT_EQ(take_log(), (Log{"b:down", "b:up", "b:click"}));
}

TEST_F(PointerTest, WhatStopsThePointer) {
  Node* under = button(root, "under", {0, 0}, {300, 300});
  // A picture that is not a raycast target lets the pointer through.
  Node* glass = rect(root, "glass", {0, 0}, {300, 300});
  glass->add_component<Image>().raycast_target = false;
  glass->add_component<PointerLog>().log = &log;
  // A label over the button (raycast target) passes its hits to the button.
  Node* caption = rect(under, "caption", {0, 0}, {100, 50});
  caption->add_component<Label>().raycast_target = true;
  // A switched-off element and a disabled image stop nothing.
  Node* off = button(root, "off", {0, 0}, {300, 300});
  off->set_active(false);
  Node* hidden = button(root, "hidden", {0, 0}, {300, 300});
  hidden->get_component<Image>()->set_enabled(false);
  frame();

  down({960, 540});
  frame();
  up({960, 540});
  frame();
  EXPECT_EQ(take_log(), (Log{"under:enter", "under:down", "under:up", "under:click"}));
  EXPECT_EQ(events().raycast({960, 540})->node().name(), "caption");

  // A disabled receiver gets nothing, the others on its node still do.
  auto& second = under->add_component<PointerLog>();
  second.log = &log;
  under->get_component<PointerLog>()->set_enabled(false);
  down({960, 540});
  up({960, 540});
  frame();
  EXPECT_EQ(take_log(), (Log{"under:down", "under:up", "under:click"}));
  EXPECT_EQ(second.log, &log);
}

TEST_F(PointerTest, MasksClipHits) {
  Node* viewport = rect(root, "viewport", {0, 0}, {200, 200});
  viewport->add_component<RectMask>();
  button(viewport, "inside", {0, 0}, {100, 100});
  button(viewport, "outside", {300, 0}, {100, 100});  // drawn clipped away
  frame();
  EXPECT_EQ(events().raycast({960, 540})->node().name(), "inside");
  EXPECT_EQ(events().raycast({1260, 540}), nullptr);
}

TEST_F(PointerTest, TouchLeavesWhenTheFingerLifts) {
  button(root, "a", {0, 0}, {200, 200});
  frame();
  auto finger = [](Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 3;
    e.tfinger.x = x / 1920;
    e.tfinger.y = y / 1080;
    SDL_PushEvent(&e);
  };
  finger(SDL_FINGERDOWN, 960, 540);
  frame();
  finger(SDL_FINGERUP, 960, 540);
  frame();
  EXPECT_EQ(take_log(), (Log{"a:enter", "a:down", "a:up", "a:click", "a:exit"}));
  frame(3);
  EXPECT_TRUE(take_log().empty());
  EXPECT_FALSE(events().pointer_over_ui());
}

// A resting pointer: frames in which it does nothing route nothing (a button moved
// under it is not entered), and its next press is routed as always.
TEST_F(PointerTest, ARestingPointerRoutesOnlyWhatItDoes) {
  Node* a = button(root, "a", {-300, 0}, {200, 200});
  move({1260, 540});
  frame();
  events().set_resting(true);
  a->set_anchored_position({300, 0});  // now under the pointer
  frame(3);
  EXPECT_TRUE(take_log().empty());
  down({1260, 540});
  frame();
  up({1260, 540});
  frame();
  EXPECT_EQ(take_log(), (Log{"a:enter", "a:down", "a:up", "a:click"}));
  events().set_resting(false);
  a->set_anchored_position({-300, 0});
  frame();
  EXPECT_EQ(take_log(), (Log{"a:exit"}));
}

TEST_F(PointerTest, WorldObjectsWithCollidersWhenNoElementIsHit) {
  Node* cam = scene().create_node("Main Camera");
  cam->add_component<Camera>().orthographic_size = 5;
  // A box at world (2, 0): screen x = 960 + 2 * 108.
  Node* box = scene().create_node("box");
  box->set_position(Vec2{2, 0});
  box->add_component<BoxCollider2D>().set_size({1, 1});
  box->add_component<PointerLog>().log = &log;
  // A panel covering the box's right half.
  button(root, "panel", {216 + 54, 0}, {108, 300});
  frame();

  Vec2 box_left{960 + 216 - 30, 540};
  down(box_left);
  frame();
  up(box_left);
  frame();
  EXPECT_EQ(take_log(), (Log{"box:enter", "box:down", "box:up", "box:click"}));
  EXPECT_FALSE(events().pointer_over_ui());

  move({960 + 216 + 30, 540});  // over the panel, which is in front of the world
  frame();
  EXPECT_EQ(take_log(), (Log{"box:exit", "panel:enter"}));
  EXPECT_TRUE(events().pointer_over_ui());
}

// A drag handler above the pressed element takes the drag; the element gets no click.
class DragLog final : public Component, public DragHandler {
  MNAU_COMPONENT(DragLog)
 public:
  Log* log = nullptr;
  Vec2 moved{};
  void on_begin_drag(const DragEvent& e) override {
    log->push_back("begin");
    moved += e.delta;
  }
  void on_drag(const DragEvent& e) override {
    log->push_back("drag");
    moved += e.delta;
  }
  void on_end_drag(const DragEvent&) override { log->push_back("end"); }
};

TEST_F(PointerTest, DragsTakeOverFromPresses) {
  Node* strip = rect(root, "strip", {0, 0}, {1000, 300});
  auto& drags = strip->add_component<DragLog>();
  drags.log = &log;
  button(strip, "item", {0, 0}, {200, 200});
  frame();

  // A wobble under the threshold is still a click.
  down({960, 540});
  frame();
  move({965, 542});
  frame();
  up({965, 542});
  frame();
  EXPECT_EQ(take_log(), (Log{"item:enter", "item:down", "item:up", "item:click"}));

  down({960, 540});
  frame();
  move({1000, 540});
  frame();
  move({1040, 540});
  frame();
  up({1040, 540});
  frame();
  EXPECT_EQ(take_log(), (Log{"item:down", "item:up", "begin", "drag", "end"}));
  EXPECT_NEAR(drags.moved.x, 80, 1e-3f);
}

}  // namespace
}  // namespace mnau::platform::test
