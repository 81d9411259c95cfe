// Physics adapter: ray casts, and one fixed step of a busy level (drawn lines, loose
// circles, static blocks), plus the rebuild of a drawn line's capsules.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/physics/physics.h"
#include "level_layout.h"

using namespace mnau::platform;

namespace {

// A level's worth of bodies: 40 static boxes (floor, walls, ledges), 20 drawn lines of
// 30 capsules each (dynamic, 0.2 thick) and 30 dynamic circles. Sleeping is off so the
// step never gets cheap by everything falling asleep.
struct BusyLevel {
  Engine engine;
  Scene& scene = engine.scenes().active();
  std::vector<Node*> lines;

  BusyLevel() {
    mnau::bench::add_level_boxes(scene);

    for (int l = 0; l < 20; ++l) {
      Node* n = scene.create_node("ciara");
      n->set_position(Vec3(-16.0f + float(l % 5) * 7.5f, 3.0f + float(l / 5) * 3.5f, 0));
      auto& rb = n->add_component<RigidBody2D>();
      rb.set_sleeping_allowed(false);
      // A wavy stroke of 30 segments, 0.2 thick, as the line kit builds it.
      for (int i = 0; i < 30; ++i) {
        Vec2 a{float(i) * 0.18f, 0.3f * std::sin(float(i) * 0.5f)};
        Vec2 b{float(i + 1) * 0.18f, 0.3f * std::sin(float(i + 1) * 0.5f)};
        n->add_component<CapsuleCollider2D>().set_segment(a, b, 0.1f);
      }
      lines.push_back(n);
    }
    for (int i = 0; i < 30; ++i) {
      Node* n = scene.create_node("klbko");
      n->set_position(Vec3(-15.0f + float(i % 10) * 3.3f, 6.0f + float(i / 10) * 4.0f, 0));
      auto& rb = n->add_component<RigidBody2D>();
      rb.set_sleeping_allowed(false);
      n->add_component<CircleCollider2D>().set_radius(0.3f + 0.02f * float(i % 5));
    }
    // Soft-body kit: add the 24-point soft body (the cat) here, so the step below
    // measures the level with it.

    // Let everything fall into place: the step is measured on a piled-up level.
    engine.run_for(2.0);
  }
};

void BM_FixedStepBusyLevel(benchmark::State& state) {
  BusyLevel level;
  for (auto _ : state) level.engine.frame(Time::kFixedStep);
}
BENCHMARK(BM_FixedStepBusyLevel)->Unit(benchmark::kMicrosecond);

// Obstacle tests as the drawing code makes them: short rays and casts all over the level.
void BM_RayCast(benchmark::State& state) {
  BusyLevel level;
  PhysicsWorld& w = level.scene.system<PhysicsWorld>();
  std::vector<Vec2> origins;
  for (int i = 0; i < 256; ++i) origins.push_back({-18.0f + float((i * 73) % 360) * 0.1f, float((i * 31) % 150) * 0.1f});
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    Vec2 o = origins[i++ & 255];
    RaycastHit2D h = w.ray_cast(o, {0.6f, -0.8f}, 3.0f, ~(1u << Layers::kTransparentFX));
    hits += h ? 1 : 0;
    benchmark::DoNotOptimize(h);
  }
  state.counters["hit_share"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RayCast)->Unit(benchmark::kMicrosecond);

void BM_CircleOverlap(benchmark::State& state) {
  BusyLevel level;
  PhysicsWorld& w = level.scene.system<PhysicsWorld>();
  size_t i = 0;
  for (auto _ : state) {
    Vec2 o{-18.0f + float((i * 73) % 360) * 0.1f, float((i * 31) % 150) * 0.1f};
    ++i;
    benchmark::DoNotOptimize(w.circle_cast(o, 0.15f, {}, 0));
  }
}
BENCHMARK(BM_CircleOverlap)->Unit(benchmark::kMicrosecond);

// One pointer move while drawing: every capsule of a 30-segment stroke re-placed on a
// body that is not simulated yet.
void BM_RebuildStroke30Capsules(benchmark::State& state) {
  Engine engine;
  Scene& s = engine.scenes().active();
  Node* n = s.create_node("ciara");
  n->add_component<RigidBody2D>().set_simulated(false);
  std::vector<CapsuleCollider2D*> caps;
  for (int i = 0; i < 30; ++i) caps.push_back(&n->add_component<CapsuleCollider2D>());
  float t = 0;
  for (auto _ : state) {
    t += 0.01f;
    for (int i = 0; i < 30; ++i)
      caps[size_t(i)]->set_segment({float(i) * 0.5f, std::sin(t + float(i))}, {float(i + 1) * 0.5f, std::sin(t + float(i + 1))},
                                   0.1f);
  }
}
BENCHMARK(BM_RebuildStroke30Capsules)->Unit(benchmark::kMicrosecond);

}  // namespace
