// Tween scheduler: one update of many running tweens, and the churn of starting and
// cancelling them as interface panels come and go.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/tintable.h"
#include "platform/tween/tween.h"

using namespace mnau::platform;

namespace {

class Tint : public Component, public Tintable {
  MNAU_COMPONENT(Tint)
 public:
  Color c;
  Color color() const override { return c; }
  void set_color(Color v) override { c = v; }
};

// 1,000 tweens of the kinds the game runs: endless ping-pong scales, anchored moves,
// value tweens with a callback and subtree fades (each over 4 tintables).
void BM_Update1000Tweens(benchmark::State& state) {
  Engine engine;
  TweenManager& tm = install_tweens(engine);
  Scene& s = engine.scenes().active();
  float sink = 0;
  for (int i = 0; i < 250; ++i) {
    Node* n = s.create_node("n");
    tween::scale_x(*n, 1.2f, 0.75f).ease(Ease::sine_in).ping_pong();
    tween::move_anchored_y(*n, 100, 1e6f).ease(Ease::quad_in);
    tween::value(0, 1, 1e6f, [&sink](float v) { sink += v; }).owner(*n);
    Node* panel = s.create_node("panel");
    for (int k = 0; k < 4; ++k) s.create_node("img", panel)->add_component<Tint>();
    tween::alpha(*panel, 0, 1e6f);
  }
  tm.update(1 / 60.0f, 1 / 60.0f);  // start them all
  for (auto _ : state) tm.update(1 / 60.0f, 1 / 60.0f);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_Update1000Tweens)->Unit(benchmark::kMicrosecond);

// A panel of 20 elements slides in: 20 tweens and a timer started, then all cancelled,
// with 500 other tweens running.
void BM_StartAndCancelPanelTweens(benchmark::State& state) {
  Engine engine;
  TweenManager& tm = install_tweens(engine);
  Scene& s = engine.scenes().active();
  for (int i = 0; i < 500; ++i) tween::move_local_x(*s.create_node("bg"), 1, 1e6f);
  Node* panel = s.create_node("panel");
  std::vector<Node*> items;
  for (int i = 0; i < 20; ++i) items.push_back(s.create_node("item", panel));
  for (auto _ : state) {
    for (Node* n : items) tween::move_anchored_x(*n, 0, 0.75f).ease(Ease::elastic_out);
    tween::delayed_call(0.4f, [] {});
    tm.update(1 / 60.0f, 1 / 60.0f);
    benchmark::DoNotOptimize(tm.cancel(*panel, true));
  }
  tm.cancel_all();
}
BENCHMARK(BM_StartAndCancelPanelTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
