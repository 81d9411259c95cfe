// The level select's costs in the real game scene, headless with rendering at
// 1920x1080: the worst frame of the 120 after a scene start, while the next copy of
// the scene (with the level select) loads in the background; the worst frame of the
// first opening of the level select (its 603 buttons are prepared in the frames before;
// the opening draws the first page and its pictures), headless and as in a window;
// and a page change
// that loads nine thumbnails, with the frame that draws them.
//
// Headless frames are never waited for, so llvmpipe can fall a second or more behind
// the game; a window's present waits for each frame's drawing, so a window never has
// that backlog. The first-opening benchmark therefore lets the driver finish each frame
// before the next starts (outside the time), and also reports each frame with its own
// drawing waited for (`with_drawing_ms`: what a window's present adds).
//
// Only a few layouts exist yet, so the page-change benchmark runs on a copy of the
// assets folder (links) whose thumbnail folder has a picture for every level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include <SDL.h>

#include "app/composition.h"
#include "app/host.h"
#include "core/game.h"
#include "core/menu.h"
#include "core/scene_lookup.h"
#include "menus/level_select.h"
#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/render/camera.h"
#include "platform/render/render_host.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/paged_scroll_view.h"

using namespace mnau;
namespace fs = std::filesystem;

namespace {

fs::path scratch(const char* what) {
  return fs::temp_directory_path() / (std::string("mnau-level-select-bench-") + what + "-" +
                                      std::to_string(std::random_device{}()));
}

// The assets folder as links, with a thumbnail for each of the 600 levels (the few real
// ones taken in turn), so every page has nine pictures to load.
struct FullThumbnails {
  fs::path dir = scratch("assets");
  FullThumbnails() {
    const fs::path real = MNAU_BENCH_ASSETS;
    fs::create_directories(dir / "resources" / "urovne");
    for (const auto& e : fs::directory_iterator(real))
      if (e.path().filename() != "resources") fs::create_directory_symlink(e.path(), dir / e.path().filename());
    for (const auto& e : fs::directory_iterator(real / "resources"))
      if (e.path().filename() != "urovne")
        fs::create_directory_symlink(e.path(), dir / "resources" / e.path().filename());
    std::vector<fs::path> pictures;
    for (const auto& e : fs::directory_iterator(real / "resources" / "urovne")) pictures.push_back(e.path());
    std::sort(pictures.begin(), pictures.end());
    for (int level = 1; level <= 600 && !pictures.empty(); ++level)
      fs::create_symlink(pictures[static_cast<size_t>(level) % pictures.size()],
                         dir / "resources" / "urovne" / (game::zero_padded(level, 3) + ".png"));
  }
  ~FullThumbnails() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

double thread_cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Wall time of a frame, and the main thread's processor time in it (the rest of the wall
// time is waiting, mostly for the renderer's worker threads on a busy machine).
// `drawn`: the wall time until the driver had finished the frame (only when waited for).
struct Cost {
  double wall = 0, cpu = 0, drawn = 0;
  void worst_of(Cost c) {
    wall = std::max(wall, c.wall);
    cpu = std::max(cpu, c.cpu);
    drawn = std::max(drawn, c.drawn);
  }
};

struct Game {
  fs::path data = scratch("data");
  std::unique_ptr<app::Host> host;

  Game(int level, const fs::path& assets = MNAU_BENCH_ASSETS) {
    platform::log::set_min_level(std::getenv("MNAU_TRACE_RASTERS") ? platform::LogLevel::info : platform::LogLevel::error);
    game::reset_game_state();
    app::HostOptions o;
    o.headless = true;
    o.render_headless = true;
    o.assets_dir = assets;
    o.data_dir = data;
    o.level = level;
    host = std::make_unique<app::Host>(o);
    host->start();
    until_cat();
  }
  ~Game() {
    host.reset();
    std::error_code ec;
    fs::remove_all(data, ec);
  }
  // As a window's present: each frame is drawn to the end before the next one starts.
  bool wait_for_drawing = false;
  // Milliseconds.
  Cost frame() {
    auto t0 = std::chrono::steady_clock::now();
    double c0 = thread_cpu_ms();
    host->frame(platform::Time::kFixedStep);
    Cost c{ms_since(t0), thread_cpu_ms() - c0};
    if (wait_for_drawing) {
      // A one-pixel read makes the driver finish everything drawn so far.
      Uint32 px;
      SDL_Rect one{0, 0, 1, 1};
      SDL_RenderReadPixels(host->renderer()->host().sdl_renderer(), &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
      c.drawn = ms_since(t0);
    }
    return c;
  }
  static double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  void until_cat() {
    for (int i = 0; i < 240 && !game::_game::macka; ++i) frame();
  }
  game::_menu& menu() { return *platform::Camera::main()->node().get_component<game::_menu>(); }
  // The real switch to the preloaded copy: the same level again.
  void restart() {
    game::_game::macka = nullptr;
    menu().restart_btn_click();
    frame();
  }
  platform::PagedScrollView& view() {
    return *game::find_object("Canvas/levelky/levs")->get_component<platform::PagedScrollView>();
  }
  // Opens the level select; the worst frame until it has dropped in and built its pages.
  // Frames that ended with pictures still being made on the cache's worker (drawn late)
  // are added to late_frames.
  Cost open_level_select(int* late_frames = nullptr) {
    menu().levelky_prid();
    Cost worst;
    for (int i = 0; i < 24; ++i) {
      worst.worst_of(frame());
      if (late_frames && host->renderer()->textures().pending() > 0) ++*late_frames;
    }
    return worst;
  }
};

// Reports the wall time as the benchmark's time and the processor time as a counter.
void report(benchmark::State& state, Cost c, double& cpu_sum) {
  state.SetIterationTime(c.wall / 1000);
  cpu_sum += c.cpu;
  state.counters["main_thread_cpu_ms"] = benchmark::Counter(cpu_sum, benchmark::Counter::kAvgIterations);
}

void BM_WorstFrameAfterASceneStart(benchmark::State& state) {
  Game g(1);
  for (int i = 0; i < 60; ++i) g.frame();
  double cpu = 0;
  for (auto _ : state) {
    g.restart();
    Cost worst;
    for (int i = 0; i < 120; ++i) worst.worst_of(g.frame());
    report(state, worst, cpu);
  }
}
BENCHMARK(BM_WorstFrameAfterASceneStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Argument 1: as in a window, larger pictures are made on the texture cache's worker
// (the frame draws without them meanwhile); the counter late_frames says for how many of
// the opening's frames some picture was still missing.
// The first iteration is the run's first opening (new text, the driver's first use of
// some states): its worst frame is the counter first_of_run_ms.
void BM_FirstOpeningOfTheLevelSelect(benchmark::State& state) {
  Game g(1);
  g.host->renderer()->textures().set_background(state.range(0) != 0);
  g.wait_for_drawing = true;
  game::_menu::levelka = 600;
  double cpu = 0, drawn = 0;
  int late = 0;
  bool first = true;
  for (auto _ : state) {
    for (int i = 0; i < 60; ++i) g.frame();  // the scene has settled, its copy is loaded
    Cost worst = g.open_level_select(&late);
    report(state, worst, cpu);
    if (first) state.counters["first_of_run_ms"] = worst.wall;
    first = false;
    drawn += worst.drawn;
    state.counters["with_drawing_ms"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
    state.counters["late_frames"] = benchmark::Counter(late, benchmark::Counter::kAvgIterations);
    // What the cache keeps for the panel whatever its budget (in a window only).
    state.counters["kept_kb"] = static_cast<double>(g.host->renderer()->textures().kept_bytes()) / 1024;
    state.PauseTiming();
    g.restart();
    g.until_cat();
    game::_menu::levelka = 600;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstOpeningOfTheLevelSelect)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int thumbnails_not_cached(const platform::TextureCache& cache, int page) {
  int missing = 0;
  platform::Node* strana = game::find_object("Canvas/levelky/levs/lev_btns/page" + game::zero_padded(page + 1, 3));
  for (platform::Node* btn : strana->children())
    if (platform::Node* obr = btn->find("obr_masked/obr_x"))
      if (auto* image = obr->get_component<platform::Image>(); image && image->has_sprite())
        missing += cache.cached(image->sprite) ? 0 : 1;
  return missing;
}

void BM_PageChangeWithNineThumbnails(benchmark::State& state) {
  FullThumbnails assets;
  Game g(1, assets.dir);
  // As in a window: pictures are decoded on the cache's worker thread.
  platform::TextureCache& cache = g.host->renderer()->textures();
  cache.set_background(true);
  game::_menu::levelka = 600;
  g.open_level_select();
  g.view().SetPage(0, false);
  for (int i = 0; i < 10; ++i) g.frame();
  int page = 0;
  double cpu = 0, late = 0, upload_cpu = 0;
  for (auto _ : state) {
    // The player looks at a page for longer than the neighbours' thumbnails take to
    // decode (about 5 ms on the worker); their upload is in the frame after that, whose
    // processor time is the counter upload_frame_cpu_ms.
    state.PauseTiming();
    cache.finish_pending();
    upload_cpu += g.frame().cpu;
    state.counters["upload_frame_cpu_ms"] = benchmark::Counter(upload_cpu, benchmark::Counter::kAvgIterations);
    state.ResumeTiming();
    // Each turn goes to a page not shown before: its nine thumbnails load and draw.
    auto t0 = std::chrono::steady_clock::now();
    double c0 = thread_cpu_ms();
    g.view().SetPage(++page, false);
    g.frame();
    report(state, {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
                   thread_cpu_ms() - c0}, cpu);
    // Thumbnails the page-change frame could not draw yet (should be none).
    late += static_cast<double>(thumbnails_not_cached(cache, page));
    state.counters["thumbnails_not_ready"] = benchmark::Counter(late, benchmark::Counter::kAvgIterations);
  }
}
BENCHMARK(BM_PageChangeWithNineThumbnails)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// For comparison: a frame of the open level select with nothing changing.
void BM_FrameOfTheOpenLevelSelect(benchmark::State& state) {
  Game g(1);
  game::_menu::levelka = 600;
  g.open_level_select();
  for (int i = 0; i < 10; ++i) g.frame();
  double cpu = 0;
  for (auto _ : state) report(state, g.frame(), cpu);
}
BENCHMARK(BM_FrameOfTheOpenLevelSelect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
