// The scene switch as the player feels it, on the real game scene, headless with
// rendering at 1920x1080: from the press to the present of the fresh scene's first frame
// (the renderer's present trace, in milliseconds), and the main thread's processor time
// for the press and both frames. The worst frame while the next copy loads in the
// background is in level_select_bench.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <cstdlib>
#include <random>
#include <string>

#include "app/composition.h"
#include "app/host.h"
#include "core/game.h"
#include "core/menu.h"
#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/render/camera.h"

using namespace mnau;
namespace fs = std::filesystem;

namespace {

double thread_cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Game {
  fs::path data = fs::temp_directory_path() / ("mnau-menus-bench-" + std::to_string(std::random_device{}()));
  std::unique_ptr<app::Host> host;
  long long presented_ms = 0;  // wall clock of the last first present of a game scene

  explicit Game(int level) {
    setenv("MNAU_TRACE_PRESENTS", "1", 1);
    platform::log::set_sink([this](platform::LogLevel, std::string_view m) {
      const std::string_view tag = "present: first frame of scene '_game9' at ";
      if (m.rfind(tag, 0) == 0) presented_ms = std::stoll(std::string(m.substr(tag.size())));
    });
    game::reset_game_state();
    app::HostOptions o;
    o.headless = true;
    o.render_headless = true;
    o.assets_dir = MNAU_BENCH_ASSETS;
    o.data_dir = data;
    o.level = level;
    host = std::make_unique<app::Host>(o);
    host->start();
    settle();
  }
  ~Game() {
    host.reset();
    platform::log::set_sink(nullptr);
    std::error_code ec;
    fs::remove_all(data, ec);
  }
  void frame() { host->frame(platform::Time::kFixedStep); }
  // Until the cat is placed and the copy of the next scene has been prepared.
  void settle() {
    for (int i = 0; i < 240 && !game::_game::macka; ++i) frame();
    for (int i = 0; i < 30; ++i) frame();
  }
  game::_menu& menu() { return *platform::Camera::main()->node().get_component<game::_menu>(); }
};

// The press and the two frames, timed: wall time as the benchmark's time, the main
// thread's processor time as a counter (on a busy machine the wall time also holds the
// waits for the renderer's worker threads).
template <class Press>
void time_switch(benchmark::State& state, Press&& press, double& cpu_sum, Game& g) {
  game::_game::macka = nullptr;
  g.presented_ms = 0;
  const auto t0 = std::chrono::system_clock::now();
  double c0 = thread_cpu_ms();
  press();
  g.frame();  // ends with the preloaded copy activated
  g.frame();  // the fresh scene's first frame, drawn and presented
  cpu_sum += thread_cpu_ms() - c0;
  const long long t0_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(t0.time_since_epoch()).count();
  if (g.presented_ms == 0) state.SkipWithError("the fresh scene presented no frame");
  state.SetIterationTime(static_cast<double>(g.presented_ms - t0_ms) / 1000.0);
  state.counters["main_thread_cpu_ms"] = benchmark::Counter(cpu_sum, benchmark::Counter::kAvgIterations);
}

void BM_RestartPressToFirstFrameOfTheFreshScene(benchmark::State& state) {
  Game g(1);
  double cpu = 0;
  for (auto _ : state) {
    time_switch(state, [&] { g.menu().restart_btn_click(); }, cpu, g);
    state.PauseTiming();
    g.settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RestartPressToFirstFrameOfTheFreshScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The same from the menu's Play button to level 1's first frame.
void BM_PlayPressToFirstFrameOfTheLevel(benchmark::State& state) {
  Game g(0);
  double cpu = 0;
  for (auto _ : state) {
    time_switch(state, [&] { g.menu().play_btn_click(); }, cpu, g);
    state.PauseTiming();
    g.settle();
    g.menu().home_btn_click();
    g.settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlayPressToFirstFrameOfTheLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
