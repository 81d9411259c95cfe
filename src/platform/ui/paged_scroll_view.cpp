/*
 * Lays pages side by side inside a content node and moves that node so that one page shows: page i
 * stands at i page widths, the content at minus that. Start2() builds everything from the
 * content's children; afterwards arrows, slider and finished drags go through glide_to_page(),
 * which sets a target that update() approaches frame by frame, while SetPage() jumps. The current
 * page changes when a glide begins, not when it arrives, and changed_to() brings slider, dots and
 * arrows in line before it tells the listeners.
 */
#include "platform/ui/paged_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace mnau::platform {
namespace {

// Beyond the first and last page a drag moves the content this much slower.
constexpr float kRubberBand = 0.35f;

// Nodes with a RectTransform are moved by their anchored position, others by their local one, so
// read and write must make the same choice.
float get_x(const Node& n) {
  return n.get_component<RectTransform>() ? n.anchored_position().x : n.local_position().x;
}
void set_x(Node& n, float x) {
  if (n.get_component<RectTransform>()) {
    Vec2 a = n.anchored_position();
    if (a.x != x) n.set_anchored_position({x, a.y});
  } else {
    Vec3 p = n.local_position();
    if (p.x != x) n.set_local_position({x, p.y, p.z});
  }
}

// An arrow may be a plain picture: it gets a Button here if it has none.
Button& button_on(Node& n) {
  if (auto* b = n.get_component<Button>()) return *b;
  return n.add_component<Button>();
}

}  // namespace

void PagedScrollView::describe(FieldTable<PagedScrollView>& t) {
  t.field("content", &PagedScrollView::content)
      .field("previous_button", &PagedScrollView::previous_button)
      .field("next_button", &PagedScrollView::next_button)
      .field("slider", &PagedScrollView::slider)
      .field("page_indicator", &PagedScrollView::page_indicator)
      .field("indicator_spacing", &PagedScrollView::indicator_spacing)
      .field("indicator_color", &PagedScrollView::indicator_color)
      .field("indicator_current_color", &PagedScrollView::indicator_current_color)
      .field("page_spacing", &PagedScrollView::page_spacing)
      .field("swipe_fraction", &PagedScrollView::swipe_fraction)
      .field("swipe_speed", &PagedScrollView::swipe_speed)
      .field("glide_time", &PagedScrollView::glide_time)
      .field("set_up_on_start", &PagedScrollView::set_up_on_start);
}

Node* PagedScrollView::page(int i) const {
  if (i < 0 || i >= page_count()) return nullptr;
  return pages_[static_cast<size_t>(i)].get();
}

float PagedScrollView::page_width() const {
  if (page_spacing > 0) return page_spacing;
  float w = UiLayout::placement(node()).rect.size.x;
  // The fallback of 1 keeps the divisions by the page width finite while the view has no width.
  return w > 0 ? w : 1;
}

float PagedScrollView::content_x() const { return content ? get_x(*content) : 0; }
void PagedScrollView::set_content_x(float x) {
  if (content) set_x(*content, x);
}

// The content moves left as pages advance, hence the sign: x = -1200 with pages 800 wide is 1.5.
float PagedScrollView::scroll_position() const { return -content_x() / page_width(); }

int PagedScrollView::add_page_changed_listener(std::function<void(int)> l) {
  listeners_.emplace_back(next_listener_id_, std::move(l));
  return next_listener_id_++;
}
void PagedScrollView::remove_page_changed_listener(int id) {
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void PagedScrollView::start() {
  // Does nothing when code has already called Start2(), or when there are no pages yet and a later
  // call has to do the set-up.
  if (set_up_on_start && !set_up_ && content && content->child_count() > 0) Start2();
}

void PagedScrollView::Start2() {
  if (!content) {
    log::error("paged scroll view '" + node().path() + "' has no content");
    return;
  }
  // The page width comes from the layout, so that has to be current before the pages are placed.
  if (auto* rt = node().get_component<RectTransform>()) rt->force_layout();
  pages_.clear();
  for (Node* ch : content->children())
    if (!ch->destroy_pending()) pages_.emplace_back(ch);
  float w = page_width();
  laid_out_width_ = w;
  for (size_t i = 0; i < pages_.size(); ++i) set_x(*pages_[i], static_cast<float>(i) * w);
  // A repeated call keeps the current page if it still exists: page 4 with three pages left
  // becomes 2.
  current_page_ = pages_.empty() ? 0 : std::clamp(current_page_, 0, page_count() - 1);
  gliding_ = dragging_ = false;
  set_content_x(-static_cast<float>(current_page_) * w);

  // Page indicator: one copy of the template per page.
  if (Node* holder = page_indicator.get()) {
    // The first dot is the template itself, so on a repeated call it is kept and only the copies
    // after it are destroyed; on the first call the holder's first child serves.
    Node* tmpl = dots_.empty() ? nullptr : dots_.front().get();
    if (!tmpl && holder->child_count() > 0) tmpl = holder->child(0);
    for (size_t i = 1; i < dots_.size(); ++i)
      if (Node* d = dots_[i].get()) d->destroy();
    dots_.clear();
    if (tmpl) {
      int n = page_count();
      tmpl->set_active(n > 0);
      for (int i = 0; i < n; ++i) {
        Node* dot = i == 0 ? tmpl : instantiate(*tmpl, holder);
        dot->set_name("page_dot" + std::to_string(i + 1));
        Vec2 a = dot->anchored_position();
        // Centres the row on 0: three dots 40 apart stand at -40, 0 and 40.
        dot->set_anchored_position({(static_cast<float>(i) - (n - 1) * 0.5f) * indicator_spacing, a.y});
        dots_.emplace_back(dot);
      }
    }
  }

  // Slider: one step per page.
  if (slider_bound_.get() != slider.get()) {
    if (auto* old = static_cast<Slider*>(slider_bound_.get())) old->remove_listener(slider_listener_);
    slider_bound_.reset();
    if (Slider* s = slider.get()) {
      slider_listener_ = s->add_listener([this](float v) { glide_to_page(static_cast<int>(std::lround(v)), false); });
      slider_bound_ = s;
    }
  }
  if (Slider* s = slider.get()) {
    s->whole_numbers = true;
    s->set_range(0, static_cast<float>(std::max(0, page_count() - 1)));
    s->set_value(static_cast<float>(current_page_), false);
  }

  // Arrows.
  unbind();
  if (Node* p = previous_button.get()) {
    Button& b = button_on(*p);
    prev_listener_ = b.add_listener([this] { previous_page(); });
    prev_bound_ = &b;
  }
  if (Node* n = next_button.get()) {
    Button& b = button_on(*n);
    next_listener_ = b.add_listener([this] { next_page(); });
    next_bound_ = &b;
  }
  refresh_indicator();
  nastav_sipky();
  set_up_ = true;
}

// Works on the buttons remembered at binding, since the public references may point elsewhere by
// now. Start2() calls this before it binds again; otherwise one tap would be heard twice and turn
// two pages.
void PagedScrollView::unbind() {
  if (auto* b = static_cast<Button*>(prev_bound_.get())) b->remove_listener(prev_listener_);
  if (auto* b = static_cast<Button*>(next_bound_.get())) b->remove_listener(next_listener_);
  prev_bound_.reset();
  next_bound_.reset();
}

// The listeners capture this view, so they have to be taken off the buttons and the slider before
// it goes.
void PagedScrollView::on_destroy() {
  unbind();
  if (auto* s = static_cast<Slider*>(slider_bound_.get())) s->remove_listener(slider_listener_);
  slider_bound_.reset();
}

void PagedScrollView::nastav_sipky() {
  // With no pages last is -1 and the current page 0, so both arrows are hidden.
  int last = page_count() - 1;
  if (Node* p = previous_button.get()) p->set_active(current_page_ > 0);
  if (Node* n = next_button.get()) n->set_active(current_page_ < last);
}

void PagedScrollView::SetPage(int page, bool ignoruj_slider) {
  if (pages_.empty()) {
    current_page_ = 0;
    return;
  }
  page = std::clamp(page, 0, page_count() - 1);
  // Without this, update() would carry the content on towards the old glide's target.
  gliding_ = false;
  set_content_x(-static_cast<float>(page) * page_width());
  // Listeners are told even if the page is already the current one, unlike in glide_to_page().
  changed_to(page, !ignoruj_slider);
}

void PagedScrollView::glide_to_page(int page, bool move_slider) {
  if (pages_.empty()) return;
  page = std::clamp(page, 0, page_count() - 1);
  glide_from_ = content_x();
  glide_to_ = -static_cast<float>(page) * page_width();
  glide_t_ = 0;
  gliding_ = glide_from_ != glide_to_;
  if (!gliding_) set_content_x(glide_to_);
  // The page changes at the start of the glide, so quick taps add up: two taps on next from page 1
  // lead to page 3. Gliding back to the current page tells no listener but still puts the slider
  // right.
  if (page != current_page_)
    changed_to(page, move_slider);
  else if (move_slider && slider)
    slider->set_value(static_cast<float>(page), false);
}

void PagedScrollView::changed_to(int page, bool move_slider) {
  current_page_ = page;
  if (move_slider && slider) slider->set_value(static_cast<float>(page), false);
  refresh_indicator();
  nastav_sipky();
  // A listener may destroy this view or change the listener list. The loop therefore walks a copy
  // and checks before each call that the view still exists; a listener removed during the round is
  // still called in it.
  Ref<Component> self(this);
  auto ls = listeners_;
  for (auto& [id, l] : ls) {
    if (!self) return;
    l(page);
  }
}

void PagedScrollView::refresh_indicator() {
  for (size_t i = 0; i < dots_.size(); ++i)
    if (Node* d = dots_[i].get())
      if (auto* img = d->get_component<Image>())
        img->set_color(static_cast<int>(i) == current_page_ ? indicator_current_color : indicator_color);
}

void PagedScrollView::update() {
  if (!content || pages_.empty()) return;
  float w = page_width();
  // The view changed width (a new screen size): lay the pages out again.
  if (!dragging_ && std::fabs(w - laid_out_width_) > 0.01f) {
    for (size_t i = 0; i < pages_.size(); ++i)
      if (pages_[i]) set_x(*pages_[i], static_cast<float>(i) * w);
    // A running glide is steered to the page's new place; a resting view is put there at once.
    glide_to_ = -static_cast<float>(current_page_) * w;
    if (!gliding_) set_content_x(glide_to_);
    laid_out_width_ = w;
  }
  if (!gliding_) return;
  // Unscaled time keeps pages turning while the game's time is slowed or stopped.
  glide_t_ += engine()->time().unscaled_delta();
  float t = glide_time > 0 ? std::min(1.0f, glide_t_ / glide_time) : 1.0f;
  // Cubic ease-out, fast at first and then settling: at half the time, 1 - 0.5 * 0.5 * 0.5 = 0.875
  // of the way is done.
  float e = 1 - (1 - t) * (1 - t) * (1 - t);
  set_content_x(glide_from_ + (glide_to_ - glide_from_) * e);
  if (t >= 1) gliding_ = false;
}

// Converts a screen movement into the space of the content's parent, where the content's x is
// measured. Only a direction is transformed, so the canvas's offset plays no part.
float PagedScrollView::local_dx(Vec2 d) const {
  Node* space = content && content->parent() ? content->parent() : &node();
  UiPlacement p = UiLayout::placement(*space);
  // Screen y points down, canvas y up.
  return p.to_canvas.inverse().apply_vector({d.x, -d.y}).x;
}

void PagedScrollView::on_begin_drag(const DragEvent& e) {
  if (pages_.empty()) return;
  dragging_ = true;
  gliding_ = false;
  // Starts from where the content is now, so catching it in mid-glide causes no jump.
  drag_start_x_ = content_x();
  drag_offset_ = 0;
  velocity_ = 0;
  last_drag_time_ = engine()->time().unscaled_time();
  on_drag(e);
}

void PagedScrollView::on_drag(const DragEvent& e) {
  if (!dragging_) return;
  float dx = local_dx(e.delta);
  drag_offset_ += dx;
  double now = engine()->time().unscaled_time();
  double dt = now - last_drag_time_;
  // Events at the same instant still move the content but leave the speed alone, which avoids
  // dividing by zero.
  if (dt > 1e-6) {
    float v = static_cast<float>(dx / dt);
    // Smooths the speed with 60% of the newest sample: from rest, two samples of 1000 give 600 and
    // then 840.
    velocity_ = velocity_ * 0.4f + v * 0.6f;
    last_drag_time_ = now;
  }
  float x = drag_start_x_ + drag_offset_;
  // The content's range runs from the first page at 0 to the last one: three pages 800 wide give
  // -1600. Past either end 100 units of drag show as 35.
  float hi = 0, lo = -static_cast<float>(page_count() - 1) * page_width();
  if (x > hi) x = hi + (x - hi) * kRubberBand;
  if (x < lo) x = lo + (x - lo) * kRubberBand;
  set_content_x(x);
}

void PagedScrollView::on_end_drag(const DragEvent& e) {
  if (!dragging_) return;
  // A release that carries movement counts as one last drag step.
  if (!(e.delta == Vec2{})) on_drag(e);
  dragging_ = false;
  // Holding still before letting go is not a flick.
  if (engine()->time().unscaled_time() - last_drag_time_ > 0.1) velocity_ = 0;
  // Negative means dragged left, towards the next page: -200 on a page 800 wide is -0.25, past the
  // default fraction of 0.2. Speed is tested first, so a flick back wins over the distance
  // dragged.
  float share = drag_offset_ / page_width();
  int target = current_page_;
  if (velocity_ < -swipe_speed)
    target = current_page_ + 1;
  else if (velocity_ > swipe_speed)
    target = current_page_ - 1;
  else if (share < -swipe_fraction)
    target = current_page_ + 1;
  else if (share > swipe_fraction)
    target = current_page_ - 1;
  // The target may lie one past either end; the clamp in glide_to_page() then brings the content
  // back to the edge page.
  glide_to_page(target);
}

}  // namespace mnau::platform
