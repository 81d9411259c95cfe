/*
 * Runs the tweens and timers frame by frame in two passes. The first pass in update() advances
 * each live record through step(), which writes the eased value and queues whatever came due. The
 * second sorts that queue by moment within the frame and runs the callbacks. Cancelling just marks
 * a record done, and compact() erases marked records after both passes, so pointers and indexes
 * hold while callbacks create or cancel tweens.
 */
#include "platform/tween/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace mnau::platform {
namespace {

// Float frame durations summed in double: 12 frames of 1/60 must reach 0.2.
constexpr double kEpsilon = 1e-6;

// An object already marked for destruction counts as gone, so no step or callback reaches it in
// the time before it is deleted.
bool gone(const Ref<Node>& n) { return !n || n->destroy_pending(); }
bool gone(const Ref<Component>& c) { return !c || c->destroy_pending() || c->node().destroy_pending(); }

}  // namespace

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

// Ids rise with each append, which keeps records_ sorted for the binary search in find(). The
// returned reference points at the heap object, so it survives growth of the vector, but not the
// compact() that follows the record's end.
detail::TweenRecord& TweenManager::add(std::unique_ptr<detail::TweenRecord> record) {
  record->id = next_id_++;
  detail::TweenRecord& ref = *record;
  records_.push_back(std::move(record));
  ++live_;
  return ref;
}

detail::TweenRecord* TweenManager::find(TweenId id) {
  return const_cast<detail::TweenRecord*>(static_cast<const TweenManager*>(this)->find(id));
}

const detail::TweenRecord* TweenManager::find(TweenId id) const {
  auto it = std::lower_bound(records_.begin(), records_.end(), id,
                             [](const auto& r, TweenId v) { return r->id < v; });
  // A done record may still sit in the list until the next compact(), so it has to be treated as
  // absent here.
  if (it == records_.end() || (*it)->id != id || (*it)->done) return nullptr;
  return it->get();
}

bool TweenManager::is_running(TweenId id) const { return find(id) != nullptr; }

bool TweenManager::is_tweening(const Node& node) const {
  for (const auto& r : records_)
    if (!r->done && r->has_owner && r->owner_node.get() == &node) return true;
  return false;
}

// Marks without erasing, since callers may be looping over records_ or holding a pointer from
// due_. The early return keeps live_ and dead_ right when a record is ended twice.
void TweenManager::end(detail::TweenRecord& r) {
  if (r.done) return;
  r.done = true;
  --live_;
  ++dead_;
}

bool TweenManager::cancel(TweenId id) {
  detail::TweenRecord* r = find(id);
  if (!r) return false;
  end(*r);
  return true;
}

size_t TweenManager::cancel(const Node& node, bool include_children) {
  size_t n = 0;
  for (auto& r : records_) {
    if (r->done || !r->has_owner) continue;
    Node* owner = r->owner_node.get();
    if (!owner) continue;
    if (owner == &node || (include_children && owner->is_descendant_of(&node))) {
      end(*r);
      ++n;
    }
  }
  return n;
}

size_t TweenManager::cancel(const Component& owner) {
  size_t n = 0;
  for (auto& r : records_)
    if (!r->done && r->owner_component.get() == &owner) {
      end(*r);
      ++n;
    }
  return n;
}

size_t TweenManager::cancel_all() {
  size_t n = 0;
  for (auto& r : records_)
    if (!r->done) {
      end(*r);
      ++n;
    }
  return n;
}

bool TweenManager::owner_alive(const detail::TweenRecord& r) const {
  // The has_ flags tell a record that was given no owner or guard from one whose reference has
  // become empty; without them both would look the same.
  if (r.has_owner && (r.owner_component ? gone(r.owner_component) : gone(r.owner_node))) return false;
  if (r.has_guard && (r.guard_component ? gone(r.guard_component) : gone(r.guard_node))) return false;
  return true;
}

void TweenManager::step(detail::TweenRecord& r, double dt) {
  r.elapsed += dt;
  // The tolerance can let a step through just before the delay is over, so the run time below is
  // clamped to zero.
  if (r.elapsed + kEpsilon < r.delay) return;

  double run = std::max(0.0, r.elapsed - r.delay);
  // Fraction of this frame at which something came due: ordering key for callbacks.
  auto due_at = [&](double overshoot) {
    // With dt 0.1 and an overshoot of 0.025 the key is 0.75: the event fell three quarters into
    // the frame. A zero dt gives key 0 instead of dividing by zero.
    return dt > 0 ? static_cast<float>(std::clamp((dt - overshoot) / dt, 0.0, 1.0)) : 0.0f;
  };

  if (r.repeating) {
    if (!r.started) {
      r.started = true;
      r.next_fire = r.duration;
    }
    // Calls that came due this frame, at most a bounded catch-up after a long frame.
    double interval = std::max<double>(r.duration, 1e-3);
    int calls = 0;
    // A 0.2 second timer meeting a first frame of 0.5 seconds queues calls for 0.2 and 0.4, with
    // keys 0.4 and 0.8, and next fires at 0.6. The same record then stands in due_ twice.
    while (run + kEpsilon >= r.next_fire && calls < 64) {
      due_.push_back({due_at(run - r.next_fire), &r});
      r.next_fire += interval;
      ++calls;
    }
    if (run + kEpsilon >= r.next_fire) r.next_fire = run + interval;  // drop the rest
    return;
  }

  if (!r.started) {
    r.started = true;
    r.start();
  }

  double d = r.duration;
  bool finished = false;
  bool at_end = true;
  double overshoot = 0;
  if (d <= 0) {
    finished = true;
    overshoot = run;
  } else if (r.legs > 0 && run + kEpsilon >= d * r.legs) {
    finished = true;
    // Two legs of 0.4 seconds finish at 0.8, and as 2 is even the tween lands on its start value;
    // three legs would land on the end value.
    at_end = r.legs % 2 == 1;
    overshoot = run - d * r.legs;
  } else {
    double leg = std::floor(run / d);
    // With d 0.4 and run 0.5, leg is 1 and phase 0.25; leg 1 runs backwards, so progress is 0.75.
    double phase = (run - leg * d) / d;
    bool back = static_cast<long long>(leg) % 2 == 1;
    float progress = static_cast<float>(back ? 1 - phase : phase);
    // With d 1 and run 5.3 this removes 4 seconds and leaves 1.3, an odd leg at the same phase, so
    // the motion does not jump.
    if (r.legs < 0 && leg >= 2) {
      // Endless: drop whole round trips so the clock keeps its precision.
      r.elapsed -= 2 * d * std::floor(leg / 2);
    }
    // Easing comes after the reversal, so the way back retraces the curve of the way out.
    r.apply(eased(r.ease, progress));
    return;
  }
  if (finished) {
    r.land(at_end);
    if (r.done) return;  // a step callback cancelled it
    r.finished = true;
    due_.push_back({due_at(overshoot), &r});
  }
}

double TweenManager::due_in(double time_scale) const {
  double due = kNotDue;
  for (const auto& p : records_) {
    const detail::TweenRecord& r = *p;
    if (r.done) continue;
    double scale = r.unscaled ? 1.0 : time_scale;
    if (scale <= 0) continue;  // stopped with the game's time
    double run = r.elapsed - r.delay, left = 0;
    if (r.finished) left = 0;
    else if (run + kEpsilon < 0) left = -run;
    else if (r.repeating) left = (r.started ? r.next_fire : r.duration) - run;
    else if (r.legs > 0) left = r.duration * r.legs - run;
    else continue;  // endless: no moment of its own
    // Time left is in the tween's own clock; dividing by the scale makes it real time, so 1 second
    // left at scale 0.5 is due in 2.
    due = std::min(due, std::max(0.0, left) / scale);
    if (due <= 0) break;
  }
  return due;
}

void TweenManager::update(float scaled_dt, float unscaled_dt) {
  // A callback that calls update() again gets no effect, which protects due_ and the list from a
  // nested pass.
  if (updating_) return;
  updating_ = true;
  double scaled = scaled_dt > 0 ? scaled_dt : 0.0;
  double unscaled = unscaled_dt > 0 ? unscaled_dt : 0.0;

  // Tweens created by callbacks during this pass start with the next update.
  size_t n = records_.size();
  due_.clear();
  for (size_t i = 0; i < n; ++i) {
    // Indexing anew each round matters because a step callback may add a tween and reallocate
    // records_; the record itself does not move.
    detail::TweenRecord& r = *records_[i];
    if (r.done || r.finished) continue;
    if (!owner_alive(r)) {
      end(r);
      continue;
    }
    step(r, r.unscaled ? unscaled : scaled);
  }

  // Completion and timer calls in the order they came due within the frame.
  std::stable_sort(due_.begin(), due_.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
  // Only the stepping above adds to due_, so it stays put while callbacks run.
  for (const Due& d : due_) {
    detail::TweenRecord& r = *d.record;
    if (r.done) continue;  // cancelled by an earlier callback
    if (!owner_alive(r)) {
      end(r);
      continue;
    }
    if (r.repeating) {
      if (r.on_complete) {
        // A copy: the call may cancel its own timer.
        auto call = r.on_complete;
        call();
      }
      continue;
    }
    auto call = std::move(r.on_complete);
    // Ended before the call, so inside its own completion callback the tween no longer counts as
    // running and cancelling it returns false.
    end(r);
    if (call) call();
  }
  due_.clear();

  updating_ = false;
  compact();
}

void TweenManager::compact() {
  if (dead_ == 0) return;
  // Erasing keeps the remaining records in id order, as find() needs.
  std::erase_if(records_, [](const auto& r) { return r->done; });
  dead_ = 0;
}

TweenManager& install_tweens(Engine& engine) {
  if (auto* m = engine.module<TweenManager>()) return *m;
  return engine.add_module(std::make_unique<TweenManager>());
}

TweenManager& tweens() {
  // Looked up on every call rather than cached, so the result follows whichever engine is current.
  Engine* e = Engine::current_or_null();
  if (!e) throw std::logic_error("tweens: no engine is running");
  auto* m = e->module<TweenManager>();
  if (!m) throw std::logic_error("tweens: the host has not installed the tween module (install_tweens)");
  return *m;
}

}  // namespace mnau::platform
