#include "platform/engine/engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/node_access.h"

namespace mnau::platform {
namespace {
Engine* g_current = nullptr;

// A system may create another one while it steps (its first object appears): step the
// ones that existed when the pass began.
std::vector<SceneSystem*> systems_snapshot(Scene& s) {
  std::vector<SceneSystem*> out;
  out.reserve(s.systems().size());
  for (auto& [type, sys] : s.systems()) out.push_back(sys.get());
  return out;
}
}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
  previous_current_ = g_current;
  g_current = this;
  scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
  // Scenes go first: their components may call into modules while they are destroyed.
  scenes_.reset();
  destroy_nodes_.clear();
  destroy_components_.clear();
  // Modules in reverse order of addition.
  while (!modules_.empty()) modules_.pop_back();
  g_current = previous_current_;
}

Engine& Engine::current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}
Engine* Engine::current_or_null() { return g_current; }

void Engine::register_enabled(Component& c) {
  if (!c.has_frame_calls()) return;  // nothing to call: stays out of the list (live_index_ -1)
  c.live_index_ = static_cast<int>(enabled_.size());
  enabled_.push_back(&c);
}

void Engine::unregister_enabled(Component& c) {
  if (c.live_index_ >= 0 && c.live_index_ < static_cast<int>(enabled_.size()) && enabled_[c.live_index_] == &c) {
    enabled_[c.live_index_] = nullptr;
    ++enabled_holes_;
  }
  c.live_index_ = -1;
}

void Engine::compact_enabled() {
  if (enabled_holes_ == 0) return;
  size_t w = 0;
  for (Component* c : enabled_)
    if (c) {
      // Written only when it moves: a forked copy keeps the pages of the others shared.
      if (c->live_index_ != static_cast<int>(w)) c->live_index_ = static_cast<int>(w);
      enabled_[w++] = c;
    }
  enabled_.resize(w);
  enabled_holes_ = 0;
}

void Engine::queue_start(Component& c) { pending_start_.emplace_back(&c); }
void Engine::queue_destroy(Node& n) { destroy_nodes_.emplace_back(&n); }
void Engine::queue_destroy(Component& c) { destroy_components_.emplace_back(&c); }

void Engine::run_pending_starts() {
  // Start may create components that queue their own start; run them too.
  while (!pending_start_.empty()) {
    auto batch = std::move(pending_start_);
    pending_start_.clear();
    for (auto& r : batch) {
      Component* c = r.get();
      if (!c || c->started_ || !c->is_active_and_enabled() || c->destroy_pending_ || c->node_->destroy_pending_)
        continue;
      c->started_ = true;
      c->start();
    }
  }
}

template <class F>
void Engine::for_each_enabled(F&& f) {
  // Components enabled during this pass wait for the next one.
  size_t n = enabled_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = enabled_[i];
    if (c && c->started_ && !c->destroy_pending_ && !c->node_->destroy_pending_) f(*c);
  }
}

void Engine::flush_destroys() {
  while (!destroy_nodes_.empty() || !destroy_components_.empty()) {
    auto comps = std::move(destroy_components_);
    destroy_components_.clear();
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c) continue;
      c->teardown();
      auto& v = c->node_->components_;
      for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == c) {
          v.erase(it);
          break;
        }
    }
    auto nodes = std::move(destroy_nodes_);
    destroy_nodes_.clear();
    for (auto& r : nodes) {
      Node* n = r.get();
      if (!n) continue;  // already gone with an ancestor
      NodeAccess::teardown(*n);
      if (Node* p = n->parent_) NodeAccess::detach(*p, *n);  // frees the subtree
    }
  }
  compact_enabled();
}

void Engine::frame(double unscaled_dt, int max_steps) {
  time_.begin_frame(unscaled_dt, max_steps);
  input_.poll();
  for (auto& [t, m] : modules_) m->frame_begin();

  run_pending_starts();
  for (int steps = 0; time_.take_fixed_step(steps); ++steps) {
    time_.set_in_fixed_step(true);
    for_each_enabled([](Component& c) { c.fixed_update(); });
    float dt = time_.fixed_delta();
    scenes_->for_each_live_scene([&](Scene& s) {
      for (SceneSystem* sys : systems_snapshot(s)) sys->fixed_step(dt);
    });
    scenes_->for_each_live_scene([&](Scene& s) {
      for (SceneSystem* sys : systems_snapshot(s)) sys->after_fixed_step();
    });
    time_.set_in_fixed_step(false);
  }

  run_pending_starts();
  for_each_enabled([](Component& c) { c.update(); });
  scenes_->for_each_live_scene([&](Scene& s) {
    for (SceneSystem* sys : systems_snapshot(s)) sys->update(time_.delta());
  });
  for (auto& [t, m] : modules_) m->update(time_.delta(), time_.unscaled_delta());
  for_each_enabled([](Component& c) { c.late_update(); });
  for (auto& [t, m] : modules_) m->late_update();
  for (auto& [t, m] : modules_) m->render();

  flush_destroys();
  // The frame's time has passed before a scene switch, so a new scene starts at 0.
  time_.end_frame_time();
  scenes_->end_of_frame();
  for (auto& [t, m] : modules_) m->end_of_frame();
  flush_destroys();
}

double Engine::due_in() const {
  if (!pending_start_.empty() || !destroy_nodes_.empty() || scenes_->switch_pending()) return 0;
  double due = EngineModule::kNotDue;
  for (auto& [t, m] : modules_) due = std::min(due, m->due_in(time_.time_scale()));
  return due;
}

void Engine::run_for(double seconds) {
  long frames = std::lround(seconds / Time::kFixedStep);
  for (long i = 0; i < frames; ++i) frame(Time::kFixedStep);
}

}  // namespace mnau::platform
