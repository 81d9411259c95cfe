#include "platform/engine/component.h"

#include <type_traits>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"

namespace mnau::platform {

// The engine headers nearly every file includes carry only the JSON declarations; the
// full header is for the files that read JSON values. Keep it that way (build time).
template <class T, class = void>
constexpr bool kIsComplete = false;
template <class T>
constexpr bool kIsComplete<T, std::void_t<decltype(sizeof(T))>> = true;
static_assert(!kIsComplete<Json>, "component.h, node.h, scene.h or engine.h pulls in nlohmann/json.hpp");

Component::~Component() = default;

Scene* Component::scene() const { return node_ ? node_->scene() : nullptr; }
Engine* Component::engine() const {
  Scene* s = scene();
  return s ? s->engine() : nullptr;
}

bool Component::is_active_and_enabled() const {
  return enabled_ && node_ && node_->active_in_hierarchy() && node_->scene_live();
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!node_ || !node_->scene_live() || !node_->active_in_hierarchy() || !awoken_) return;
  if (enabled && !enable_called_) {
    enable_called_ = true;
    engine()->register_enabled(*this);
    on_enable();
    if (!started_) engine()->queue_start(*this);
  } else if (!enabled && enable_called_) {
    enable_called_ = false;
    engine()->unregister_enabled(*this);
    on_disable();
  }
}

void Component::activate() {
  Engine* e = engine();
  if (!awoken_) {
    awoken_ = true;
    awake();
    // Awake may have switched the node off or destroyed the component.
    if (!node_->active_in_hierarchy() || destroy_pending_) return;
  }
  if (enabled_ && !enable_called_) {
    enable_called_ = true;
    e->register_enabled(*this);
    on_enable();
    if (!started_) e->queue_start(*this);
  }
}

void Component::deactivate() {
  if (!enable_called_) return;
  enable_called_ = false;
  engine()->unregister_enabled(*this);
  on_disable();
}

void Component::teardown() {
  if (enable_called_) deactivate();
  if (awoken_) {
    awoken_ = false;
    on_destroy();
  }
}

void Component::destroy() {
  if (destroy_pending_) return;
  destroy_pending_ = true;
  if (Engine* e = engine(); e && node_->scene_live()) {
    e->queue_destroy(*this);
  } else {
    // Detached or in a template: nothing runs, so remove at once.
    auto& v = node_->components_;
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it->get() == this) {
        v.erase(it);
        return;
      }
  }
}

}  // namespace mnau::platform
