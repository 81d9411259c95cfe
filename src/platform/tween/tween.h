#pragma once
// Tweens of nodes and values, and delayed calls, on the current engine's tween module.
//
//   tween::move_anchored_x(panel, 0, 0.75f).ease(Ease::elastic_out);
//   tween::scale_x(node, 1.2f, 0.4f).ease(Ease::sine_in).ping_pong(2);   // there and back
//   tween::value(0, 200, 0.2f, [this](float v) { show(v); }).owner(node()).on_complete(...);
//   tween::delayed_call(0.4f, [this] { stars_in(); }).guard(*this);
//
// A tween reads its start value when it starts (after its delay, at the first tween
// update), so options may be chained after creation. Values are applied in the
// engine's tween update, after the components' every-frame calls; tweens created in a
// component's update are applied in the same frame. The last step lands exactly on
// the end value, then the completion callback runs once. Callbacks of one update run
// in the order they came due, ties in creation order.
//
// A tween of a node belongs to it: cancel(node) stops it, is_tweening(node) sees it,
// and it ends silently (no further steps, no completion) once the node is destroyed.
// Value tweens and delayed calls belong to no object unless given an owner(); guard()
// only ends them silently when the guard object is destroyed (use it whenever a
// callback touches a component), without making them that object's tweens.
#include <functional>
#include <vector>

#include "platform/engine/math.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween_manager.h"

namespace mnau::platform {

class Node;
class Component;

// Handle of one tween with its options. Setting an option on a tween that has ended
// does nothing.
class Tween {
 public:
  Tween() = default;
  Tween(TweenManager* manager, TweenId id) : manager_(manager), id_(id) {}

  Tween& ease(Ease e);
  Tween& delay(float seconds);
  // Runs there and back for ever; never completes.
  Tween& ping_pong();
  // Runs `legs` one-way legs, alternating direction: 2 is there and back once. An odd
  // count ends on the end value, an even one back on the start value. legs >= 1.
  Tween& ping_pong(int legs);
  Tween& on_complete(std::function<void()> callback);
  // Runs on real time, also while the game is frozen (time scale 0).
  Tween& unscaled(bool on = true);
  // Value tweens and delayed calls: make them belong to this object (see above).
  // A tween of a node always belongs to that node.
  Tween& owner(Node& node);
  Tween& owner(Component& component);
  Tween& guard(Node& node);
  Tween& guard(Component& component);

  TweenId id() const { return id_; }
  operator TweenId() const { return id_; }
  bool running() const;
  void cancel();

 private:
  detail::TweenRecord* record() const;
  TweenManager* manager_ = nullptr;
  TweenId id_ = 0;
};

namespace tween {

// --- nodes (each belongs to the node it moves) ---
Tween move(Node& node, Vec3 world_position, float duration);
Tween move_x(Node& node, float world_x, float duration);  // other axes left as they are
Tween move_y(Node& node, float world_y, float duration);
Tween move_local(Node& node, Vec3 local_position, float duration);
Tween move_local_x(Node& node, float x, float duration);
Tween move_local_y(Node& node, float y, float duration);
// Interface rectangles: Node::anchored_position.
Tween move_anchored(Node& node, Vec2 anchored_position, float duration);
Tween move_anchored_x(Node& node, float x, float duration);
Tween move_anchored_y(Node& node, float y, float duration);
// Local position along a Catmull-Rom curve (see CatmullRomPath), by arc length.
Tween move_local_along(Node& node, std::vector<Vec3> control_points, float duration);
Tween scale(Node& node, Vec3 local_scale, float duration);
Tween scale_x(Node& node, float x, float duration);
Tween scale_y(Node& node, float y, float duration);
// Local rotation in degrees to an angle, the short way round (at most 180 degrees);
// lands on the angle as given.
Tween rotate(Node& node, float degrees, float duration);
// Local rotation by an amount (360: one full turn).
Tween rotate_by(Node& node, float degrees, float duration);
// Alpha of every Tintable component on the node and under it, inactive ones included,
// each from its own alpha when the tween starts. Colours stay as they are.
Tween alpha(Node& node, float alpha, float duration);
// Colour (alpha included) of the Tintable components on the node itself.
Tween color(Node& node, Color color, float duration);

// The same at once, without a tween.
void set_alpha(Node& node, float alpha);
void set_color(Node& node, Color color);

// --- values: on_step gets every eased value, the exact end value last ---
Tween value(float from, float to, float duration, std::function<void(float)> on_step);
Tween value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> on_step);
Tween value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> on_step);
Tween value(Color from, Color to, float duration, std::function<void(Color)> on_step);

// --- timers ---
// Calls once after `seconds` of game time (0: at the next tween update).
Tween delayed_call(float seconds, std::function<void()> callback);
// Calls every `seconds` until cancelled (or its owner/guard is destroyed).
Tween every(float seconds, std::function<void()> callback);

// --- queries and cancelling on the current engine's module ---
bool is_tweening(const Node& node);
bool is_running(TweenId id);
bool cancel(TweenId id);
size_t cancel(const Node& node, bool include_children = false);
size_t cancel(const Component& owner);
size_t cancel_all();

}  // namespace tween
}  // namespace mnau::platform
