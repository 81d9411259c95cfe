// Soft bodies: one fixed step of a busy level with the cat in it - a 24-point soft body,
// 20 drawn lines of 30 vertices, 30 dynamic circles and 40 static boxes.
#include <benchmark/benchmark.h>

#include <box2d/b2_world.h>

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/pathline/path_line.h"
#include "platform/physics/physics.h"
#include "platform/softbody/soft_body.h"
#include "level_layout.h"

using namespace mnau::platform;

namespace {

struct BusyLevel {
  Engine engine;
  Scene& scene = engine.scenes().active();
  SoftBody* cat = nullptr;

  explicit BusyLevel(bool with_cat) {
    mnau::bench::add_level_boxes(scene);
    // Finished strokes: dynamic bodies with the line kit's collider chain.
    for (int l = 0; l < 20; ++l) {
      Node* n = scene.create_node("ciara");
      n->set_position(Vec3(-16.0f + float(l % 5) * 7.5f, 3.0f + float(l / 5) * 3.5f, 0));
      n->add_component<RigidBody2D>();
      auto& line = n->add_component<PathLine>();
      for (int i = 0; i < 30; ++i) line.append_vertex({float(i) * 0.18f, 0.3f * std::sin(float(i) * 0.5f)});
      line.full_rebuild();
    }
    for (int i = 0; i < 30; ++i) {
      Node* n = scene.create_node("klbko");
      n->set_position(Vec3(-15.0f + float(i % 10) * 3.3f, 6.0f + float(i / 10) * 4.0f, 0));
      n->add_component<RigidBody2D>();
      n->add_component<CircleCollider2D>().set_radius(0.3f + 0.02f * float(i % 5));
    }
    // The cat: 24 points, a center, a trigger riding on its node's body.
    Node* c = scene.create_node("macka1");
    c->set_active(false);
    c->set_position(Vec3(1, 16, 0));
    c->add_component<RigidBody2D>();
    auto& trigger = c->add_component<CircleCollider2D>();
    trigger.set_radius(0.7f);
    trigger.set_trigger(true);
    cat = &c->add_component<SoftBody>();
    cat->point_count = 24;
    c->set_active(with_cat);
    // Sleeping off: the step never gets cheap by everything falling asleep.
    scene.system<PhysicsWorld>().b2world().SetAllowSleeping(false);
    engine.run_for(3.0);
  }
};

void BM_FixedStepBusyLevel(benchmark::State& state) {
  BusyLevel level(state.range(0) != 0);
  for (auto _ : state) level.engine.frame(Time::kFixedStep);
  if (level.cat->built()) state.counters["cat_y"] = level.cat->centroid().y;
}
BENCHMARK(BM_FixedStepBusyLevel)->ArgName("cat")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The kit's own share: the soft body's work before and after Box2D's step.
void BM_SoftBodyHooksOnly(benchmark::State& state) {
  Engine engine;
  Scene& scene = engine.scenes().active();
  Node* floor = scene.create_node("podlaha");
  floor->set_position(Vec3(0, -0.5f, 0));
  floor->add_component<BoxCollider2D>().set_size({40, 1});
  Node* c = scene.create_node("macka1");
  c->set_active(false);
  c->set_position(Vec3(0, 1, 0));
  auto& sb = c->add_component<SoftBody>();
  sb.point_count = 24;
  c->set_active(true);
  scene.system<PhysicsWorld>().b2world().SetAllowSleeping(false);
  engine.run_for(1.0);
  for (auto _ : state) engine.frame(Time::kFixedStep);
}
BENCHMARK(BM_SoftBodyHooksOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
