// Finished strokes in the physics world: level 1 of the real game scene with N strokes
// drawn through DrawLine (press, two appends, release, as the pointer path does), placed
// under and around the cat nearest first, left to fall and pile up for two seconds, then
// one whole frame (one fixed step) timed with every body kept awake. The counters give
// Box2D's contacts and fixtures, so duplicate shapes show as contacts per stroke.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/host.h"
#include "cat/macka_controller.h"
#include "core/menu.h"
#include "drawing/draw_line.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/pathline/path_line.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

using namespace mnau;
using game::DrawLine;
using platform::Vec2;

namespace {

constexpr Vec2 kCat{-1.2f, 2.3f};

// Free places for a stroke's start: rows across the level, nearest to the cat first.
std::vector<Vec2> places() {
  std::vector<Vec2> out;
  for (int row = 0; row < 11; ++row)
    for (int col = 0; col < 9; ++col) out.push_back({-8.2f + 1.9f * float(col), -3.1f + 0.7f * float(row)});
  std::stable_sort(out.begin(), out.end(), [](Vec2 a, Vec2 b) {
    return Vec2::distance(a, kCat) < Vec2::distance(b, kCat);
  });
  return out;
}

struct Level {
  std::filesystem::path data = std::filesystem::temp_directory_path() / "mnau-bench-strokes";
  std::unique_ptr<app::Host> host;

  Level() {
    std::filesystem::create_directories(data);
    app::HostOptions o;
    o.headless = true;
    o.assets_dir = MNAU_BENCH_ASSETS;
    o.data_dir = data;
    o.level = 1;
    host = std::make_unique<app::Host>(o);
    host->start();
    for (int i = 0; i < 60; ++i) host->frame(platform::Time::kFixedStep);
  }
  ~Level() {
    host.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  // A three-vertex stroke from a, bending slightly (samples 0.7 apart each append), the last
  // vertex following the pointer 0.3 on before the release (so it is not trimmed).
  int stroke(Vec2 a) {
    DrawLine& d = *DrawLine::find();
    DrawLine::mnozstvo_atramentu = d.mnozstvo_atramentu_zac = 1e6f;  // ink never runs out here
    const Vec2 pts[] = {a, a + Vec2{0.7f, 0.12f}, a + Vec2{1.4f, 0}, a + Vec2{1.7f, 0}};
    d.krok({true, true, false, pts[0]});
    for (int i = 1; i < 4; ++i) d.krok({false, true, false, pts[i]});
    int n = d.ciara ? d.ciara->vertex_count() : 0;
    d.krok({false, false, true, pts[3]});
    return n;
  }
  void release_cat() {
    platform::Node* uroven = game::_menu::akt_uroven();
    platform::Node* macka = uroven ? uroven->find("macka1") : nullptr;
    if (auto* mc = macka ? macka->get_component<game::macka_controller>() : nullptr) mc->odisti_macku();
  }
  platform::PhysicsWorld& world() {
    return host->engine().scenes().active().system<platform::PhysicsWorld>();
  }
  void keep_awake() {
    for (platform::Node* root : host->engine().scenes().active().root_nodes())
      for (auto* b : root->get_components_in_children<platform::RigidBody2D>(true)) b->set_sleeping_allowed(false);
  }
};

void BM_FrameWithStrokes(benchmark::State& state) {
  Level lv;
  const int n = static_cast<int>(state.range(0));
  std::vector<Vec2> at = places();
  int vertices = 0;
  for (int i = 0; i < n; ++i) vertices += lv.stroke(at[size_t(i)]);
  if (n == 0) lv.release_cat();  // the base: the same level with the cat let go
  for (int i = 0; i < 120; ++i) lv.host->frame(platform::Time::kFixedStep);
  lv.keep_awake();
  for (int i = 0; i < 10; ++i) lv.host->frame(platform::Time::kFixedStep);
  for (auto _ : state) lv.host->frame(platform::Time::kFixedStep);
  auto s = lv.world().contact_stats();
  state.counters["strokes"] = n;
  state.counters["vertices"] = vertices;
  state.counters["contacts"] = s.contacts;
  state.counters["touching"] = s.touching;
  state.counters["fixtures"] = s.fixtures;
  if (n > 0) state.counters["contacts_per_stroke"] = double(s.contacts) / n;
}
BENCHMARK(BM_FrameWithStrokes)->Arg(0)->Arg(1)->Arg(20)->Arg(50)->Arg(94)->Unit(benchmark::kMicrosecond);

}  // namespace
