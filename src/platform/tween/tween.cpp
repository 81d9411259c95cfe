/*
 * Builds the records that the tween manager runs, and the handle that adjusts them. A factory
 * creates a record for a node property, tint, path, value or timer, and add() passes it to the
 * manager and returns a handle holding the manager and an id. Handle options look the record up
 * anew on each call and do nothing once it is gone, so a kept handle never points at a dead
 * record. In a record, start() reads the starting state, apply() writes a step and land() writes
 * an exact end.
 */
#include "platform/tween/tween.h"

#include <cmath>
#include <stdexcept>
#include <type_traits>

#include "platform/engine/node.h"
#include "platform/engine/tintable.h"
#include "platform/tween/path.h"

namespace mnau::platform {

// ---------------------------------------------------------------- handle options

detail::TweenRecord* Tween::record() const { return manager_ ? manager_->find(id_) : nullptr; }

Tween& Tween::ease(Ease e) {
  if (auto* r = record()) r->ease = e;
  return *this;
}

Tween& Tween::delay(float seconds) {
  // The comparison also turns NaN into 0.
  if (auto* r = record()) r->delay = seconds > 0 ? seconds : 0;
  return *this;
}

Tween& Tween::ping_pong() {
  // -1 lies outside what ping_pong(int) accepts, so it cannot be mistaken for a leg count.
  if (auto* r = record()) r->legs = -1;
  return *this;
}

Tween& Tween::ping_pong(int legs) {
  // Checked before the lookup, so a bad count throws even when the tween has already ended.
  if (legs < 1) throw std::invalid_argument("ping_pong needs at least one leg");
  if (auto* r = record()) r->legs = legs;
  return *this;
}

Tween& Tween::on_complete(std::function<void()> callback) {
  if (auto* r = record()) r->on_complete = std::move(callback);
  return *this;
}

Tween& Tween::unscaled(bool on) {
  if (auto* r = record()) r->unscaled = on;
  return *this;
}

Tween& Tween::owner(Node& node) {
  if (auto* r = record()) {
    // Such records write through owner_node, so another owner would send their writes to a
    // different node.
    if (r->owner_fixed) throw std::logic_error("a tween of a node belongs to that node");
    r->owner_node = &node;
    // Cleared so that the latest call wins when a component was set as owner before.
    r->owner_component = nullptr;
    r->has_owner = true;
  }
  return *this;
}

Tween& Tween::owner(Component& component) {
  if (auto* r = record()) {
    if (r->owner_fixed) throw std::logic_error("a tween of a node belongs to that node");
    r->owner_node = &component.node();
    r->owner_component = &component;
    r->has_owner = true;
  }
  return *this;
}

// Allowed for tweens of a node too, unlike owner(): the records here do not write through
// guard_node, so a guard can be added beside the fixed owner.
Tween& Tween::guard(Node& node) {
  if (auto* r = record()) {
    r->guard_node = &node;
    r->guard_component = nullptr;
    r->has_guard = true;
  }
  return *this;
}

Tween& Tween::guard(Component& component) {
  if (auto* r = record()) {
    r->guard_node = &component.node();
    r->guard_component = &component;
    r->has_guard = true;
  }
  return *this;
}

bool Tween::running() const { return record() != nullptr; }

void Tween::cancel() {
  if (manager_) manager_->cancel(id_);
}

namespace tween {
namespace {

// A k beyond 1, as from elastic_out, is not clamped for floats: 10 to 20 at k = 1.1 gives 21. The
// other types follow their own lerp.
template <class V>
V lerp_value(const V& a, const V& b, float k) {
  if constexpr (std::is_same_v<V, float>)
    return a + (b - a) * k;
  else
    return V::lerp(a, b, k);
}

Tween add(std::unique_ptr<detail::TweenRecord> r, float duration) {
  TweenManager& m = tweens();
  // Negative and NaN durations become 0.
  r->duration = duration > 0 ? duration : 0;
  // r is empty after the move, so the id is read through the reference that add() returns.
  detail::TweenRecord& ref = m.add(std::move(r));
  return Tween(&m, ref.id);
}

// A property of a node read at start and written every step. Relative tweens add
// `by` to the start value; rotate-to picks the short way round.
template <class V, class Get, class Set>
class NodeProperty final : public detail::TweenRecord {
 public:
  // The node is both the owner and the target of the writes, hence the fixed owner.
  NodeProperty(Node& node, V target, Get get, Set set) : target_(target), get_(get), set_(set) {
    owner_node = &node;
    has_owner = true;
    owner_fixed = true;
  }
  std::function<V(V from, V target)> resolve;  // internal end from start and target

  void start() override {
    from_ = get_(*owner_node);
    to_ = resolve ? resolve(from_, target_) : target_;
  }
  void apply(float k) override { set_(*owner_node, lerp_value(from_, to_, k)); }
  void land(bool at_end) override {
    // Exact: the target as given, or the start value read at start.
    set_(*owner_node, at_end ? (resolve_lands_on_internal ? to_ : target_) : from_);
  }
  // Needed where target_ is an amount and not a place. rotate_by 90 from 30 must land on to_, 120,
  // not on 90. rotate from 350 to 10 runs to 370 internally and, with this false, lands on the 10
  // that was asked for.
  bool resolve_lands_on_internal = false;

 private:
  V target_, from_{}, to_{};
  Get get_;
  Set set_;
};

template <class V, class Get, class Set>
Tween node_tween(Node& node, V target, float duration, Get get, Set set,
                 std::function<V(V, V)> resolve = nullptr, bool land_on_internal = false) {
  auto r = std::make_unique<NodeProperty<V, Get, Set>>(node, target, get, set);
  r->resolve = std::move(resolve);
  r->resolve_lands_on_internal = land_on_internal;
  return add(std::move(r), duration);
}

// One axis of a node's vector property: each step reads the vector again, so a
// tween of the other axis running beside it is not overwritten.
template <auto Axis, class Get, class Set>
Tween axis_tween(Node& node, float target, float duration, Get get, Set set) {
  return node_tween(
      node, target, duration, [get](Node& n) { return get(n).*Axis; },
      [get, set](Node& n, float v) {
        // Writes back the vector just read with one member replaced: an x tween at 5 turns (3, 7)
        // into (5, 7), even if a y tween has only just set the 7.
        auto p = get(n);
        p.*Axis = v;
        set(n, p);
      });
}

// Tintable components of a node (or its subtree), with what they showed at start.
struct Tinted {
  // The Ref shows whether the component still exists; tintable is a plain pointer to the same
  // object and may be used only after tint_alive() has agreed.
  Ref<Component> component;
  Tintable* tintable;
  Color from;
};

std::vector<Tinted> collect_tinted(const Node& node, bool subtree) {
  std::vector<Tinted> out;
  std::vector<Tintable*> found =
      subtree ? node.get_components_in_children<Tintable>(true) : node.get_components<Tintable>();
  out.reserve(found.size());
  // A Tintable that is not a Component is skipped, as no Ref could track it. The list is made
  // once, so components added later are not tinted by this tween.
  for (Tintable* t : found)
    if (auto* c = dynamic_cast<Component*>(t)) out.push_back({Ref<Component>(c), t, t->color()});
  return out;
}

// Components still present but marked for destruction, directly or through their node, count as
// gone. The Ref is tested first because the other checks go through it.
bool tint_alive(const Tinted& t) {
  return t.component && !t.component->destroy_pending() && !t.component->node().destroy_pending();
}

class AlphaTween final : public detail::TweenRecord {
 public:
  AlphaTween(Node& node, float to) : to_(to) {
    owner_node = &node;
    has_owner = true;
    owner_fixed = true;
  }
  void start() override { tinted_ = collect_tinted(*owner_node, true); }
  void apply(float k) override {
    // Each component fades from its own start alpha: 1 and 0.4 going to 0 stand at 0.5 and 0.2
    // when k is 0.5.
    for (auto& t : tinted_) set(t, t.from.a + (to_ - t.from.a) * k);
  }
  void land(bool at_end) override {
    for (auto& t : tinted_) set(t, at_end ? to_ : t.from.a);
  }

 private:
  static void set(Tinted& t, float a) {
    if (!tint_alive(t)) return;
    // The current colour is read again and only its alpha replaced, so colour changes made
    // elsewhere during the fade survive.
    Color c = t.tintable->color();
    c.a = a;
    t.tintable->set_color(c);
  }
  float to_;
  std::vector<Tinted> tinted_;
};

// Covers the node's own components, not its subtree. It writes whole colours computed from the
// start colour, so other changes to these components during the run are overwritten.
class ColorTween final : public detail::TweenRecord {
 public:
  ColorTween(Node& node, Color to) : to_(to) {
    owner_node = &node;
    has_owner = true;
    owner_fixed = true;
  }
  void start() override { tinted_ = collect_tinted(*owner_node, false); }
  void apply(float k) override {
    for (auto& t : tinted_)
      if (tint_alive(t)) t.tintable->set_color(Color::lerp(t.from, to_, k));
  }
  void land(bool at_end) override {
    for (auto& t : tinted_)
      if (tint_alive(t)) t.tintable->set_color(at_end ? to_ : t.from);
  }

 private:
  Color to_;
  std::vector<Tinted> tinted_;
};

template <class V>
class ValueTween final : public detail::TweenRecord {
 public:
  // Both ends are given, so there is nothing to read in start(). No owner is set either; a caller
  // who wants one adds it with Tween::owner().
  ValueTween(V from, V to, std::function<void(V)> on_step) : from_(from), to_(to), on_step_(std::move(on_step)) {}
  // Records live until the end of the update, so the callback may cancel its own tween.
  void apply(float k) override {
    if (on_step_) on_step_(lerp_value(from_, to_, k));
  }
  // The callback receives the exact end value here, without the rounding of an interpolation.
  void land(bool at_end) override {
    if (on_step_) on_step_(at_end ? to_ : from_);
  }

 private:
  V from_, to_;
  std::function<void(V)> on_step_;
};

class PathTween final : public detail::TweenRecord {
 public:
  // An empty point list throws in the path's constructor, before the record reaches the manager.
  // The motion begins at the path's start, not at the node's present position.
  PathTween(Node& node, std::vector<Vec3> points) : path_(std::move(points)) {
    owner_node = &node;
    has_owner = true;
    owner_fixed = true;
  }
  // Elastic overshoot stays on the curve's ends.
  void apply(float k) override { owner_node->set_local_position(path_.point_at(k)); }
  void land(bool at_end) override { owner_node->set_local_position(at_end ? path_.end() : path_.start()); }

 private:
  CatmullRomPath path_;
};

// Angle difference folded into (-180, 180].
float short_way(float from, float to) {
  // From 0 to 270 the difference 270 becomes -90. A half turn in either direction comes out as
  // 180, so it runs towards larger angles.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

}  // namespace

// ---------------------------------------------------------------- nodes

Tween move(Node& node, Vec3 p, float duration) {
  // Nothing is read from the node yet; the getter runs in the record's start().
  return node_tween(
      node, p, duration, [](Node& n) { return n.position(); }, [](Node& n, Vec3 v) { n.set_position(v); });
}

Tween move_x(Node& node, float x, float duration) {
  return axis_tween<&Vec3::x>(
      node, x, duration, [](Node& n) { return n.position(); }, [](Node& n, Vec3 v) { n.set_position(v); });
}

Tween move_y(Node& node, float y, float duration) {
  return axis_tween<&Vec3::y>(
      node, y, duration, [](Node& n) { return n.position(); }, [](Node& n, Vec3 v) { n.set_position(v); });
}

Tween move_local(Node& node, Vec3 p, float duration) {
  return node_tween(
      node, p, duration, [](Node& n) { return n.local_position(); },
      [](Node& n, Vec3 v) { n.set_local_position(v); });
}

Tween move_local_x(Node& node, float x, float duration) {
  return axis_tween<&Vec3::x>(
      node, x, duration, [](Node& n) { return n.local_position(); }, [](Node& n, Vec3 v) { n.set_local_position(v); });
}

Tween move_local_y(Node& node, float y, float duration) {
  return axis_tween<&Vec3::y>(
      node, y, duration, [](Node& n) { return n.local_position(); }, [](Node& n, Vec3 v) { n.set_local_position(v); });
}

Tween move_anchored(Node& node, Vec2 p, float duration) {
  return node_tween(
      node, p, duration, [](Node& n) { return n.anchored_position(); },
      [](Node& n, Vec2 v) { n.set_anchored_position(v); });
}

Tween move_anchored_x(Node& node, float x, float duration) {
  return axis_tween<&Vec2::x>(
      node, x, duration, [](Node& n) { return n.anchored_position(); }, [](Node& n, Vec2 v) { n.set_anchored_position(v); });
}

Tween move_anchored_y(Node& node, float y, float duration) {
  return axis_tween<&Vec2::y>(
      node, y, duration, [](Node& n) { return n.anchored_position(); }, [](Node& n, Vec2 v) { n.set_anchored_position(v); });
}

Tween move_local_along(Node& node, std::vector<Vec3> control_points, float duration) {
  return add(std::make_unique<PathTween>(node, std::move(control_points)), duration);
}

Tween scale(Node& node, Vec3 s, float duration) {
  return node_tween(
      node, s, duration, [](Node& n) { return n.local_scale(); }, [](Node& n, Vec3 v) { n.set_local_scale(v); });
}

Tween scale_x(Node& node, float x, float duration) {
  return axis_tween<&Vec3::x>(
      node, x, duration, [](Node& n) { return n.local_scale(); }, [](Node& n, Vec3 v) { n.set_local_scale(v); });
}

Tween scale_y(Node& node, float y, float duration) {
  return axis_tween<&Vec3::y>(
      node, y, duration, [](Node& n) { return n.local_scale(); }, [](Node& n, Vec3 v) { n.set_local_scale(v); });
}

// Turns by at most 180 degrees but lands on the angle as given: 370 from 0 turns by 10 and ends at
// 370.
Tween rotate(Node& node, float degrees, float duration) {
  return node_tween(
      node, degrees, duration, [](Node& n) { return n.local_rotation(); },
      [](Node& n, float v) { n.set_local_rotation(v); },
      std::function<float(float, float)>([](float from, float to) { return from + short_way(from, to); }));
}

// The amount is not folded, so 720 makes two full turns and a negative amount turns the other way.
Tween rotate_by(Node& node, float degrees, float duration) {
  return node_tween(
      node, degrees, duration, [](Node& n) { return n.local_rotation(); },
      [](Node& n, float v) { n.set_local_rotation(v); },
      std::function<float(float, float)>([](float from, float by) { return from + by; }), true);
}

Tween alpha(Node& node, float a, float duration) { return add(std::make_unique<AlphaTween>(node, a), duration); }

Tween color(Node& node, Color c, float duration) { return add(std::make_unique<ColorTween>(node, c), duration); }

// Applies at once and leaves running tweens alone; an alpha tween on the same node overwrites it
// at its next step.
void set_alpha(Node& node, float a) {
  for (Tintable* t : node.get_components_in_children<Tintable>(true)) {
    Color c = t->color();
    c.a = a;
    t->set_color(c);
  }
}

// Replaces the alpha along with the rest and leaves child nodes alone, unlike set_alpha().
void set_color(Node& node, Color c) {
  for (Tintable* t : node.get_components<Tintable>()) t->set_color(c);
}

// ---------------------------------------------------------------- values

Tween value(float from, float to, float duration, std::function<void(float)> on_step) {
  return add(std::make_unique<ValueTween<float>>(from, to, std::move(on_step)), duration);
}
Tween value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> on_step) {
  return add(std::make_unique<ValueTween<Vec2>>(from, to, std::move(on_step)), duration);
}
Tween value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> on_step) {
  return add(std::make_unique<ValueTween<Vec3>>(from, to, std::move(on_step)), duration);
}
Tween value(Color from, Color to, float duration, std::function<void(Color)> on_step) {
  return add(std::make_unique<ValueTween<Color>>(from, to, std::move(on_step)), duration);
}

// ---------------------------------------------------------------- timers

Tween delayed_call(float seconds, std::function<void()> callback) {
  // The plain record animates nothing: its duration is 0 and the delay does the waiting. The
  // options come after add() because they act on the record the manager holds. Calling delay() or
  // on_complete() on the returned handle replaces the time or callback set here.
  Tween t = add(std::make_unique<detail::TweenRecord>(), 0);
  t.delay(seconds).on_complete(std::move(callback));
  return t;
}

Tween every(float seconds, std::function<void()> callback) {
  // Also refuses NaN. add() would turn such values into a duration of 0, which leaves no interval
  // between calls.
  if (!(seconds > 0)) throw std::invalid_argument("every() needs a positive interval");
  auto r = std::make_unique<detail::TweenRecord>();
  r->repeating = true;
  // The repeating record uses its duration as the interval and on_complete as the callback, so
  // on_complete() on the returned handle replaces this callback.
  r->on_complete = std::move(callback);
  return add(std::move(r), seconds);
}

// ---------------------------------------------------------------- queries

bool is_tweening(const Node& node) { return tweens().is_tweening(node); }
// Like add(), these go through tweens(), so they reach the tweens started by the functions above.
bool is_running(TweenId id) { return tweens().is_running(id); }
bool cancel(TweenId id) { return tweens().cancel(id); }
size_t cancel(const Node& node, bool include_children) { return tweens().cancel(node, include_children); }
size_t cancel(const Component& owner) { return tweens().cancel(owner); }
size_t cancel_all() { return tweens().cancel_all(); }

}  // namespace tween
}  // namespace mnau::platform
