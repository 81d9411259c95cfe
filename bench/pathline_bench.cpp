// Path lines: the full rebuild that drawing runs on every pointer move (strip and the
// collider chain), for a 100-vertex stroke.
#include <benchmark/benchmark.h>

#include <box2d/b2_world.h>

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/pathline/path_line.h"
#include "platform/physics/physics.h"

using namespace mnau::platform;

namespace {

// A stroke of `n` vertices about 0.5 units apart, bending gently, as drawing makes them.
PathLine& stroke(Scene& scene, int n, bool simulated, int subdivisions) {
  Node* node = scene.create_node("ciara");
  auto& rb = node->add_component<RigidBody2D>();
  rb.set_simulated(simulated);
  auto& line = node->add_component<PathLine>();
  for (int i = 0; i < n; ++i)
    line.append_vertex({0.5f * float(i), 2.0f * std::sin(float(i) * 0.15f)});
  line.set_width(0.2f);
  line.set_subdivisions(subdivisions);
  line.full_rebuild();
  return line;
}

// While drawing the body is out of the simulation; the last vertex follows the pointer.
void BM_FullRebuild100(benchmark::State& state) {
  Engine engine;
  Scene& scene = engine.scenes().active();
  bool simulated = state.range(0) != 0;
  PathLine& line = stroke(scene, 100, simulated, static_cast<int>(state.range(1)));
  b2World& world = scene.system<PhysicsWorld>().b2world();
  float wiggle = 0;
  for (auto _ : state) {
    wiggle = wiggle > 0.3f ? 0 : wiggle + 0.01f;
    line.set_vertex(99, {49.5f, wiggle});
    line.full_rebuild();
    benchmark::DoNotOptimize(line.mesh().positions.data());
    if (simulated) {
      // A frame passes between two rebuilds: Box2D pairs the new shapes in its step
      // (until then it keeps them in a list that each removal searches).
      state.PauseTiming();
      world.Step(0, 1, 1);
      state.ResumeTiming();
    }
  }
  state.counters["vertices"] = static_cast<double>(line.mesh().vertex_count());
  state.counters["shapes"] = static_cast<double>(line.collider()->shape_count());
}
BENCHMARK(BM_FullRebuild100)
    ->ArgNames({"simulated", "subdivisions"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 4})
    ->Unit(benchmark::kMicrosecond);

// The strip alone, without colliders.
void BM_StripOnly100(benchmark::State& state) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 100; ++i) pts.push_back({0.5f * float(i), 2.0f * std::sin(float(i) * 0.15f)});
  StripMesh mesh;
  StripStyle style;
  for (auto _ : state) {
    build_strip(pts, false, style, mesh);
    benchmark::DoNotOptimize(mesh.positions.data());
  }
}
BENCHMARK(BM_StripOnly100)->Unit(benchmark::kMicrosecond);

}  // namespace
