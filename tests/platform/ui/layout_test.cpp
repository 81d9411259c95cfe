// Rect transforms under canvases scaled to different screens.
#include <cmath>

#include "ui_fixture.h"

namespace mnau::platform::test {
namespace {

struct Screen {
  float w, h;
};

// The canvas scale with the default match of 0.5: the geometric mean of the ratios.
float scale_of(Screen s) { return std::sqrt(s.w / 1920 * (s.h / 1080)); }

void expect_rect(const Rect& r, Vec2 min, Vec2 size, const char* what, Screen s) {
  EXPECT_NEAR(r.min.x, min.x, 0.05f) << what << " at " << s.w << "x" << s.h;
  EXPECT_NEAR(r.min.y, min.y, 0.05f) << what << " at " << s.w << "x" << s.h;
  EXPECT_NEAR(r.size.x, size.x, 0.05f) << what << " at " << s.w << "x" << s.h;
  EXPECT_NEAR(r.size.y, size.y, 0.05f) << what << " at " << s.w << "x" << s.h;
}

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, AnchoredPositionsFollowTheScreen) {
  Canvas& c = canvas("Canvas");
  Node* root = &c.node();
  // Top right corner, 20 in and 30 down.
  Node* corner = rect(root, "corner", {-20, -30}, {200, 100}, {1, 1}, {1, 1}, {1, 1});
  // A bar along the bottom, 20 in from both sides, 10 up.
  Node* bar = rect(root, "bar", {0, 10}, {-40, 80}, {0, 0}, {1, 0}, {0.5f, 0});
  // Off the centre.
  Node* mid = rect(root, "mid", {100, -50}, {60, 40});
  // A child placed inside the corner's rectangle, at its bottom left.
  Node* inner = rect(corner, "inner", {5, 5}, {10, 10}, {0, 0}, {0, 0}, {0, 0});

  for (Screen s : {Screen{1920, 1080}, Screen{2340, 1080}, Screen{1024, 768}, Screen{1080, 1920}}) {
    set_screen(s.w, s.h);
    frame();
    float k = scale_of(s);
    EXPECT_NEAR(c.scale(), k, 1e-4f);
    expect_rect(corner->get_component<RectTransform>()->screen_quad().bounds(), {s.w - 220 * k, 30 * k},
                {200 * k, 100 * k}, "corner", s);
    expect_rect(bar->get_component<RectTransform>()->screen_quad().bounds(), {20 * k, s.h - 90 * k},
                {s.w - 40 * k, 80 * k}, "bar", s);
    expect_rect(mid->get_component<RectTransform>()->screen_quad().bounds(),
                {s.w / 2 + 70 * k, s.h / 2 + 30 * k}, {60 * k, 40 * k}, "mid", s);
    expect_rect(inner->get_component<RectTransform>()->screen_quad().bounds(), {s.w - 215 * k, 115 * k},
                {10 * k, 10 * k}, "inner", s);
    // The anchored positions themselves never change with the screen.
    EXPECT_EQ(corner->anchored_position(), (Vec2{-20, -30}));
  }
}

TEST_F(LayoutTest, ScaleModes) {
  Canvas& c = canvas("Canvas");
  c.match_width_or_height = 0;
  EXPECT_FLOAT_EQ(c.scale_for({3840, 1080}), 2);
  c.match_width_or_height = 1;
  EXPECT_FLOAT_EQ(c.scale_for({3840, 1080}), 1);
  c.match_width_or_height = 0.5f;
  EXPECT_FLOAT_EQ(c.scale_for({3840, 2160}), 2);
  c.scale_mode = CanvasScaleMode::constant_pixel_size;
  c.scale_factor = 1.5f;
  EXPECT_FLOAT_EQ(c.scale_for({640, 480}), 1.5f);
  EXPECT_FLOAT_EQ(c.scale_for({0, 0}), 1.5f);
  c.scale_mode = CanvasScaleMode::scale_with_screen_size;
  EXPECT_FLOAT_EQ(c.scale_for({0, 0}), 1);  // a minimised window does not divide by zero
}

TEST_F(LayoutTest, PositionAndAnchoredPositionStayInStep) {
  Canvas& c = canvas("Canvas");
  Node* panel = rect(&c.node(), "panel", {0, 0}, {400, 300});
  frame();
  // Under a canvas at the scene root, world space is screen pixels with y up.
  EXPECT_EQ(panel->position().xy(), (Vec2{960, 540}));

  // Moving it in world space (as a position tween does) moves its anchored position.
  panel->set_position(Vec2{960, 1600});
  frame();
  EXPECT_NEAR(panel->anchored_position().y, 1060, 1e-3f);
  EXPECT_NEAR(panel->get_component<RectTransform>()->screen_quad().bounds().min.y, 1080 - 1600 - 150, 1e-3f);

  // Moving the anchored position moves the node.
  panel->set_anchored_position({-300, 0});
  frame();
  EXPECT_NEAR(panel->position().x, 660, 1e-3f);
  EXPECT_NEAR(panel->position().y, 540, 1e-3f);

  // Both in one frame: the anchored position wins.
  panel->set_position(Vec2{0, 0});
  panel->set_anchored_position({10, 20});
  frame();
  EXPECT_NEAR(panel->position().x, 970, 1e-3f);
  EXPECT_NEAR(panel->position().y, 560, 1e-3f);

  // A copy keeps its place and still notices a later move of its node.
  Node* copy = instantiate(*panel, &c.node());
  frame();
  EXPECT_EQ(copy->anchored_position(), (Vec2{10, 20}));
  copy->set_local_position({100, 0, 0});
  frame();
  EXPECT_NEAR(copy->anchored_position().x, 100, 1e-3f);
}

TEST_F(LayoutTest, ScaleAndRotationOfNodes) {
  Canvas& c = canvas("Canvas");
  Node* parent = rect(&c.node(), "parent", {0, 0}, {100, 100});
  parent->set_local_scale({2, 2, 1});
  Node* child = rect(parent, "child", {25, 0}, {10, 10});
  frame();
  expect_rect(child->get_component<RectTransform>()->screen_quad().bounds(), {960 + 40, 540 - 10}, {20, 20},
              "scaled child", {1920, 1080});

  parent->set_local_scale({1, 1, 1});
  parent->set_local_rotation(90);  // counter-clockwise: the child swings to the top
  frame();
  auto* rt = child->get_component<RectTransform>();
  expect_rect(rt->screen_quad().bounds(), {955, 540 - 30}, {10, 10}, "turned child", {1920, 1080});
  EXPECT_TRUE(rt->contains_screen_point({960, 515 - 0.0f}));
  EXPECT_FALSE(rt->contains_screen_point({985, 540}));
  Vec2 local = rt->screen_to_local({960, 512});
  EXPECT_NEAR(local.x, 3, 1e-3f);
  EXPECT_NEAR(local.y, 0, 1e-3f);
}

TEST_F(LayoutTest, PlainNodesAndCanvasOrder) {
  Canvas& low = canvas("low", 0);
  Canvas& high = canvas("high", 3);
  Canvas& mid = canvas("mid", 1);
  auto order = Canvas::root_canvases(engine.get());
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], &low);
  EXPECT_EQ(order[1], &mid);
  EXPECT_EQ(order[2], &high);
  // A grouping node without a rect transform spans its parent; children anchor to it.
  Node* group = scene().create_node("group", &low.node());
  group->set_local_position({100, 0, 0});
  Node* leaf = rect(group, "leaf", {0, 0}, {10, 10}, {1, 1}, {1, 1}, {1, 1});
  frame();
  expect_rect(leaf->get_component<RectTransform>()->screen_quad().bounds(), {1920 + 100 - 10, 0}, {10, 10},
              "leaf", {1920, 1080});
  // Margins wider than the parent leave an empty rectangle, which nothing hits.
  Node* squeezed = rect(&low.node(), "squeezed", {0, 0}, {-2500, 10}, {0, 0}, {1, 1});
  squeezed->add_component<Image>();
  frame();
  EXPECT_EQ(squeezed->get_component<RectTransform>()->size().x, 0);
  EXPECT_FALSE(squeezed->get_component<Image>()->hit({960, 540}));
  // A nested canvas is part of its parent's tree, not a screen of its own.
  Node* nested = rect(&low.node(), "nested", {0, 0}, {50, 50});
  nested->add_component<Canvas>();
  EXPECT_EQ(Canvas::root_canvases(engine.get()).size(), 3u);
}

}  // namespace
}  // namespace mnau::platform::test
