// Engine host: a frame of many trivial components, and copying a subtree.
#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"

using namespace mnau::platform;

namespace {

// Its updates do next to nothing, so the frame benchmark shows the engine's cost of calling
// components; other gives the copy benchmark node references to carry.
class Ticker : public Component {
  MNAU_COMPONENT(Ticker)
 public:
  float value = 0;
  Ref<Node> other;
  static void describe(FieldTable<Ticker>& t) { t.field("value", &Ticker::value).field("other", &Ticker::other); }

 protected:
  void update() override { value += 1; }
  void fixed_update() override { value += 0.5f; }
};

void BM_FrameOf2000Components(benchmark::State& state) {
  Engine engine;
  Scene& s = engine.scenes().active();
  // 100 groups of one parent and 19 children, a Ticker on each: 100 * 20 = 2000.
  for (int i = 0; i < 100; ++i) {
    Node* group = s.create_node("group");
    group->add_component<Ticker>();
    for (int j = 0; j < 19; ++j) s.create_node("n", group)->add_component<Ticker>();
  }
  // One untimed frame keeps first-frame work out of the figure.
  engine.frame(Time::kFixedStep);
  for (auto _ : state) engine.frame(Time::kFixedStep);
}
BENCHMARK(BM_FrameOf2000Components)->Unit(benchmark::kMicrosecond);

void BM_Copy200NodeSubtree(benchmark::State& state) {
  Engine engine;
  Scene& s = engine.scenes().active();
  Node* root = s.create_node("root");
  root->set_active(false);  // a template: copies are not started
  // 20 rows of 1 + 9 nodes make 200 below the root, and each other points inside the copied
  // subtree.
  for (int i = 0; i < 20; ++i) {
    Node* row = s.create_node("row", root);
    row->add_component<Ticker>().other = root;
    for (int j = 0; j < 9; ++j) s.create_node("cell", row)->add_component<Ticker>().other = row;
  }
  // Each copy is dropped at the end of its pass, so destroying it is timed too.
  for (auto _ : state) {
    auto copy = copy_detached(*root);
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_Copy200NodeSubtree)->Unit(benchmark::kMicrosecond);

}  // namespace
