#pragma once
// The tween scheduler: an engine module that advances every tween and delayed call
// once per frame, in creation order, on scaled game time (time scale 0 stops them;
// a tween marked unscaled runs on real time). The functions in tween.h create the
// tweens; the host adds the module with install_tweens(engine).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/tween/easing.h"

namespace mnau::platform {

// Identifies one tween or delayed call; 0 is none. Ids are never reused.
using TweenId = uint64_t;

namespace detail {

// One scheduled tween. The manager owns the timing (delay, duration, ping-pong legs,
// completion); subclasses read their start values and write the property.
class TweenRecord {
 public:
  virtual ~TweenRecord() = default;

  // Reads the start values, once the delay is over.
  virtual void start() {}
  // Writes the property at eased progress k (elastic curves go beyond 0..1).
  virtual void apply(float /*k*/) {}
  // Writes the exact end (at_end) or start value.
  virtual void land(bool /*at_end*/) {}

  TweenId id = 0;
  // The object the tween belongs to: cancel(node) and is_tweening(node) match
  // owner_node; the tween ends silently once its owner is destroyed.
  Ref<Node> owner_node;
  Ref<Component> owner_component;  // set when a component owns it
  bool has_owner = false;
  bool owner_fixed = false;  // a property tween belongs to its target
  // Ends the tween silently when destroyed, without making it the object's tween.
  Ref<Node> guard_node;
  Ref<Component> guard_component;
  bool has_guard = false;

  float duration = 0;
  float delay = 0;
  Ease ease = Ease::linear;
  int legs = 1;  // one-way runs; -1: endless ping-pong
  bool unscaled = false;
  // Delayed call that repeats every `duration` seconds until cancelled.
  bool repeating = false;
  std::function<void()> on_complete;

  // --- scheduler state ---
  double elapsed = 0;  // seconds since creation, delay included
  double next_fire = 0;  // repeating calls: time of the next call
  bool started = false;
  bool finished = false;  // landed; waiting for its completion call
  bool done = false;      // finished, cancelled or ended: removed after the update
};

}  // namespace detail

class TweenManager : public EngineModule {
 public:
  TweenManager();
  ~TweenManager() override;

  void update(float scaled_dt, float unscaled_dt) override;
  // Real time until the next delay ends, tween completes or timer fires. What a running
  // tween changes on screen the renderer sees for itself.
  double due_in(double time_scale) const override;

  // Live tweens and delayed calls, those still waiting for their delay included.
  size_t count() const { return live_; }
  bool is_running(TweenId id) const;
  // Any live tween (or owned delayed call) that belongs to this node.
  bool is_tweening(const Node& node) const;

  // Each returns whether it stopped anything. A cancelled tween stays where it is and
  // gets no completion call.
  bool cancel(TweenId id);
  // Tweens that belong to the node (with include_children, to it or anything under
  // it, inactive nodes too). Delayed calls that belong to no object are not touched.
  size_t cancel(const Node& node, bool include_children = false);
  size_t cancel(const Component& owner);
  // Everything, delayed calls included.
  size_t cancel_all();

  // --- used by the tween functions ---
  detail::TweenRecord& add(std::unique_ptr<detail::TweenRecord> record);
  detail::TweenRecord* find(TweenId id);
  const detail::TweenRecord* find(TweenId id) const;

 private:
  struct Due {
    float at;  // fraction of the frame at which it came due, for time order
    detail::TweenRecord* record;
  };
  void end(detail::TweenRecord& r);
  bool owner_alive(const detail::TweenRecord& r) const;
  void step(detail::TweenRecord& r, double dt);
  void compact();

  std::vector<std::unique_ptr<detail::TweenRecord>> records_;  // in creation (id) order
  std::vector<Due> due_;
  TweenId next_id_ = 1;
  size_t live_ = 0;
  size_t dead_ = 0;
  bool updating_ = false;
};

// Adds the tween module to a host's engine (once; later calls return the same one).
TweenManager& install_tweens(Engine& engine);
// The current engine's tween module. Throws std::logic_error if the host did not
// install it.
TweenManager& tweens();

}  // namespace mnau::platform
