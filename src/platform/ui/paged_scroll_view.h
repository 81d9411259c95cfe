#pragma once
// PagedScrollView: the children of `content` are pages laid out side by side, one view
// width apart; the view shows one at a time. A swipe glides to the next or previous
// page (a quick flick or a drag past a share of the page; otherwise it snaps back),
// the arrow buttons glide one page, the slider picks a page, and the page indicator
// marks the current one.
//
// The game's level select calls Start2 once its pages exist, SetPage to jump without
// animation and nastav_sipky to show or hide the arrows; it hears of every page change
// through the page-changed listeners.
#include <functional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/event_system.h"

namespace mnau::platform {

class Slider;

class PagedScrollView : public Component, public DragHandler {
  MNAU_COMPONENT(PagedScrollView)
 public:
  Ref<Node> content;
  Ref<Node> previous_button;
  Ref<Node> next_button;
  Ref<Slider> slider;
  // Holds one indicator image as a template; one copy per page is made from it.
  Ref<Node> page_indicator;
  float indicator_spacing = 40;
  Color indicator_color{1, 1, 1, 0.4f};
  Color indicator_current_color{1, 1, 1, 1};
  // Distance between pages in layout units; 0: the view's width.
  float page_spacing = 0;
  // A release past this share of a page, or faster than swipe_speed (units/s), turns it.
  float swipe_fraction = 0.2f;
  float swipe_speed = 900;
  float glide_time = 0.3f;  // seconds of unscaled time
  // Set up on the first frame as Start2 does (pages that exist then).
  bool set_up_on_start = true;

  static void describe(FieldTable<PagedScrollView>& t);

  // Takes the content's children as the pages and lays them out, builds the page
  // indicator, sets up the slider, shows or hides the arrows and binds them to glide
  // one page back or forward. Safe to call again after pages were added.
  void Start2();
  // Jumps without animation to the page (clamped to 0 .. page count - 1), makes it the
  // current page and tells the listeners; moves the slider unless ignoruj_slider.
  void SetPage(int page, bool ignoruj_slider);
  // Hides the previous arrow on the first page and the next arrow on the last.
  void nastav_sipky();

  // Glides to the page (clamped) and makes it current, telling the listeners when the
  // page changes; moves the slider unless move_slider is false.
  void glide_to_page(int page, bool move_slider = true);
  void next_page() { glide_to_page(current_page_ + 1); }
  void previous_page() { glide_to_page(current_page_ - 1); }

  int current_page() const { return current_page_; }
  int page_count() const { return static_cast<int>(pages_.size()); }
  Node* page(int i) const;
  bool gliding() const { return gliding_; }
  // Where the content stands, in pages (1.5: halfway between pages 1 and 2).
  float scroll_position() const;
  float page_width() const;

  int add_page_changed_listener(std::function<void(int)> listener);
  void remove_page_changed_listener(int id);

  void on_begin_drag(const DragEvent& e) override;
  void on_drag(const DragEvent& e) override;
  void on_end_drag(const DragEvent& e) override;

 protected:
  void start() override;
  void update() override;
  void on_destroy() override;

 private:
  void changed_to(int page, bool move_slider);
  void set_content_x(float x);
  float content_x() const;
  void refresh_indicator();
  void unbind();
  float local_dx(Vec2 screen_delta) const;

  std::vector<Ref<Node>> pages_;
  std::vector<Ref<Node>> dots_;
  int current_page_ = 0;
  bool set_up_ = false;
  float laid_out_width_ = 0;
  // Gliding.
  bool gliding_ = false;
  float glide_from_ = 0, glide_to_ = 0, glide_t_ = 0;
  // Dragging.
  bool dragging_ = false;
  float drag_start_x_ = 0, drag_offset_ = 0, velocity_ = 0;
  double last_drag_time_ = 0;
  // Bindings.
  Ref<Component> prev_bound_, next_bound_;
  int prev_listener_ = 0, next_listener_ = 0;
  Ref<Component> slider_bound_;
  int slider_listener_ = 0;
  bool moving_slider_ = false;
  std::vector<std::pair<int, std::function<void(int)>>> listeners_;
  int next_listener_id_ = 1;
};

}  // namespace mnau::platform
