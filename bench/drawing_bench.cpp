// Drawing: one frame of a stroke on the real game scene - the pointer sample becomes a
// vertex of a 60-vertex line (append, full rebuild of strip and colliders, ink charge
// with the bar animation), or the newest vertex follows the pointer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "app/host.h"
#include "cat/macka_controller.h"
#include "core/game.h"
#include "app/composition.h"
#include "drawing/draw_line.h"
#include "platform/pathline/path_line.h"

using namespace mnau;
using game::DrawLine;
using platform::Vec2;

namespace {

struct Level {
  std::filesystem::path data = std::filesystem::temp_directory_path() / "mnau-bench-drawing";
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
    game::macka_controller::macka_odistena = true;  // the cat stays put
  }
  ~Level() {
    host.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  DrawLine& dl() { return *DrawLine::find(); }
  // A gently bending stroke of n vertices high in the level's free sky.
  Vec2 at(int i) const { return {-4.0f + 0.2f * float(i), 4.5f + 0.4f * std::sin(float(i) * 0.3f)}; }
  void draw(int vertices) {
    DrawLine& d = dl();
    DrawLine::mnozstvo_atramentu = d.mnozstvo_atramentu_zac = 1e6f;  // ink never runs out here
    d.krok({true, true, false, at(0)});
    for (int i = 1; d.ciara->vertex_count() < vertices; ++i) d.krok({false, true, false, at(i)});
  }
};

void BM_AppendFrame(benchmark::State& state) {
  Level lv;
  const int n = static_cast<int>(state.range(0));
  lv.draw(n);
  DrawLine& d = lv.dl();
  platform::PathLine& line = *d.ciara;
  // The newest vertex 0.6 on from the one before, appended from there: the next sample
  // 0.6 further on is a vertex.
  const Vec2 before = line.vertex(n - 2);
  const Vec2 last = before + Vec2{0.6f, 0};
  const Vec2 p = last + Vec2{0.6f, 0.05f};
  const platform::Vec3 zaloha(before, 0);
  for (auto _ : state) {
    state.PauseTiming();
    line.set_vertex(n - 1, last);
    d.mousePosition_zaloha = zaloha;
    state.ResumeTiming();
    d.krok({false, true, false, p});
    benchmark::DoNotOptimize(line.mesh().positions.data());
    state.PauseTiming();
    if (line.vertex_count() != n + 1) {
      state.SkipWithError("the sample did not append");
      break;
    }
    line.remove_vertex(n);
    d.m_Points.pop_back();
    state.ResumeTiming();
  }
  state.counters["vertices"] = n;
}
BENCHMARK(BM_AppendFrame)->Arg(60)->Unit(benchmark::kMicrosecond);

void BM_FollowFrame(benchmark::State& state) {
  Level lv;
  lv.draw(60);
  DrawLine& d = lv.dl();
  platform::PathLine& line = *d.ciara;
  Vec2 zaloha = d.mousePosition_zaloha.xy();
  float w = 0;
  for (auto _ : state) {
    // Within 0.5 of the last append: the newest vertex follows the pointer.
    w = w > 0.3f ? 0 : w + 0.01f;
    d.krok({false, true, false, zaloha + Vec2{0.1f + w, 0.05f}});
    benchmark::DoNotOptimize(line.mesh().positions.data());
  }
  state.counters["vertices"] = line.vertex_count();
}
BENCHMARK(BM_FollowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
