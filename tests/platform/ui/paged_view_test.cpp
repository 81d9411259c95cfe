// The paged scroll view as the level select uses it: pages in a content node, arrows,
// a slider, swipes through the real pointer path.
#include "ui_fixture.h"

namespace mnau::platform::test {
namespace {

class PagedViewTest : public UiTest {
 protected:
  void SetUp() override {
    Node* root = &canvas("Canvas").node();
    // A 1000 x 600 view in the middle of the screen with its content, five pages.
    Node* levs = rect(root, "levs", {0, 0}, {1000, 600});
    levs->add_component<Image>();  // its background takes the swipes
    levs->add_component<RectMask>();
    content = rect(levs, "lev_btns", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    for (int i = 1; i <= 5; ++i) {
      Node* page = rect(content, "page00" + std::to_string(i), {0, 0}, {0, 0}, {0, 0}, {1, 1});
      button(page, "lev" + std::to_string(i), {0, 0}, {150, 150});
    }
    prev = button(root, "prev", {-600, 0}, {80, 80});
    next = button(root, "next", {600, 0}, {80, 80});
    Node* slider_node = rect(root, "slider01", {0, -400}, {800, 40});
    slider_node->add_component<Image>();
    Node* area = rect(slider_node, "area", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    Node* handle = rect(area, "handle", {0, 0}, {40, 60});
    handle->add_component<Image>();
    slider = &slider_node->add_component<Slider>();
    slider->handle = handle;

    view = &levs->add_component<PagedScrollView>();
    view->content = content;
    view->previous_button = prev;
    view->next_button = next;
    view->slider = slider;
    view->set_up_on_start = false;
    view->add_page_changed_listener([this](int p) { changes.push_back(p); });
    frame();
  }

  // Drags from a to b in steps, one frame each.
  void swipe(Vec2 a, Vec2 b, int steps) {
    down(a);
    frame();
    for (int i = 1; i <= steps; ++i) {
      move(Vec2::lerp(a, b, static_cast<float>(i) / steps));
      frame();
    }
    up(b);
    frame();
  }
  void settle() { frame(40); }
  float content_x() const { return content->anchored_position().x; }

  Node* content = nullptr;
  Node* prev = nullptr;
  Node* next = nullptr;
  Slider* slider = nullptr;
  PagedScrollView* view = nullptr;
  std::vector<int> changes;
};

TEST_F(PagedViewTest, Start2LaysOutPagesAndSetPageClamps) {
  view->Start2();
  EXPECT_EQ(view->page_count(), 5);
  EXPECT_FLOAT_EQ(view->page_width(), 1000);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(view->page(i)->anchored_position().x, 1000.0f * i);
  EXPECT_EQ(view->current_page(), 0);
  EXPECT_FALSE(prev->active_self());
  EXPECT_TRUE(next->active_self());
  EXPECT_EQ(slider->max_value, 4);

  view->SetPage(9, false);
  EXPECT_EQ(view->current_page(), 4);
  EXPECT_FLOAT_EQ(content_x(), -4000);
  EXPECT_FLOAT_EQ(slider->value(), 4);
  EXPECT_TRUE(prev->active_self());
  EXPECT_FALSE(next->active_self());

  // Without moving the slider; the listeners hear every SetPage, even to the same page.
  view->SetPage(-2, true);
  EXPECT_EQ(view->current_page(), 0);
  EXPECT_FLOAT_EQ(slider->value(), 4);
  view->SetPage(0, false);
  EXPECT_EQ(changes, (std::vector<int>{4, 0, 0}));

  // Pages added later are taken in by the next Start2; the current page stays.
  view->SetPage(2, false);
  Node* extra = instantiate(*view->page(0), content);
  extra->set_name("page006");
  view->Start2();
  EXPECT_EQ(view->page_count(), 6);
  EXPECT_EQ(view->current_page(), 2);
  EXPECT_FLOAT_EQ(view->page(5)->anchored_position().x, 5000);
  EXPECT_EQ(slider->max_value, 5);
}

TEST_F(PagedViewTest, ArrowsGlideOnePage) {
  view->Start2();
  changes.clear();
  down({960 + 600, 540});
  up({960 + 600, 540});
  frame();
  EXPECT_EQ(view->current_page(), 1);
  EXPECT_TRUE(view->gliding());
  EXPECT_EQ(changes, (std::vector<int>{1}));
  EXPECT_FLOAT_EQ(slider->value(), 1);
  settle();
  EXPECT_FALSE(view->gliding());
  EXPECT_FLOAT_EQ(content_x(), -1000);
  EXPECT_TRUE(prev->active_self());

  // Back arrow; at the first page it hides, and previous_page() there does nothing.
  down({960 - 600, 540});
  up({960 - 600, 540});
  frame();
  settle();
  EXPECT_EQ(view->current_page(), 0);
  EXPECT_FALSE(prev->active_self());
  view->previous_page();
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));
}

TEST_F(PagedViewTest, SwipesTurnSnapBackAndClamp) {
  view->Start2();
  // Dragging 40 % of a page to the left, slowly: the next page.
  swipe({1200, 540}, {800, 540}, 20);
  settle();
  EXPECT_EQ(view->current_page(), 1);
  EXPECT_FLOAT_EQ(content_x(), -1000);
  EXPECT_EQ(changes, (std::vector<int>{1}));

  // A short slow drag snaps back without a page change.
  swipe({1000, 540}, {950, 540}, 20);
  settle();
  EXPECT_EQ(view->current_page(), 1);
  EXPECT_FLOAT_EQ(content_x(), -1000);
  EXPECT_EQ(changes.size(), 1u);

  // A quick flick turns the page though it moves only a little.
  swipe({1000, 540}, {1120, 540}, 2);
  settle();
  EXPECT_EQ(view->current_page(), 0);

  // Dragging right on the first page goes nowhere (and the content gives way less).
  swipe({800, 540}, {1300, 540}, 10);
  settle();
  EXPECT_EQ(view->current_page(), 0);
  EXPECT_FLOAT_EQ(content_x(), 0);
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));
}

TEST_F(PagedViewTest, ASwipeOverAButtonDoesNotPressIt) {
  view->Start2();
  // lev1 sits in the middle of page 1.
  swipe({960, 540}, {560, 540}, 20);
  settle();
  EXPECT_EQ(view->current_page(), 1);
  for (const auto& e : log) EXPECT_NE(e, "lev1:click");
}

TEST_F(PagedViewTest, TheSliderPicksAPage) {
  view->Start2();
  // The slider's track runs from x = 560 to 1360; three quarters along is page 3.
  down({560 + 600, 540 + 400});
  up({560 + 600, 540 + 400});
  frame();
  EXPECT_EQ(view->current_page(), 3);
  EXPECT_FLOAT_EQ(slider->value(), 3);
  settle();
  EXPECT_FLOAT_EQ(content_x(), -3000);
  // The handle stands at the value along the track.
  EXPECT_FLOAT_EQ(slider->handle->get_component<RectTransform>()->anchor_min.x, 0.75f);
}

TEST_F(PagedViewTest, PagesFollowAResizedView) {
  view->Start2();
  view->SetPage(2, false);
  view->node().get_component<RectTransform>()->size_delta = {800, 600};
  frame(2);
  EXPECT_FLOAT_EQ(view->page(4)->anchored_position().x, 3200);
  EXPECT_FLOAT_EQ(content_x(), -1600);
}

TEST_F(PagedViewTest, NoPagesNoTrouble) {
  for (Node* p : content->children()) p->destroy();
  frame();
  view->Start2();
  EXPECT_EQ(view->page_count(), 0);
  view->SetPage(3, false);
  view->next_page();
  EXPECT_EQ(view->current_page(), 0);
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(prev->active_self());
  EXPECT_FALSE(next->active_self());
}

}  // namespace
}  // namespace mnau::platform::test
