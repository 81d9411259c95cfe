// The level select's costs in the real game scene, headless with rendering at
// 1920x1080: the worst frame of the 120 after a scene start, while the next copy of
// the scene (with the level select) loads in the background; the first opening of the
// level select, frame by frame with each frame's drawing waited for, headless and as in
// a window; and a page change that loads nine thumbnails, with the frame that draws them.
//
// Headless frames are never waited for, so llvmpipe can fall a second or more behind
// the game; a window's present waits for each frame's drawing, so a window never has
// that backlog. The first-opening benchmark therefore lets the driver finish each frame
// (a one-pixel read) and counts that wait in the frame's time.
//
// Only a few layouts exist yet, so the page-change benchmark runs on a copy of the
// assets folder (links) whose thumbnail folder has a picture for every level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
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

  // No level: the game's own start, the start-up scene and then the menu.
  explicit Game(std::optional<int> level, const fs::path& assets = MNAU_BENCH_ASSETS, int height = 1080) {
    platform::log::set_min_level(std::getenv("MNAU_TRACE_RASTERS") ? platform::LogLevel::info : platform::LogLevel::error);
    game::reset_game_state();
    app::HostOptions o;
    o.headless = true;
    o.render_headless = true;
    o.assets_dir = assets;
    o.data_dir = data;
    o.level = level;
    o.screen_width = height * 16 / 9;
    o.screen_height = height;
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
  // Opens the level select and runs the frames until it has dropped in and built its pages.
  void open_level_select() {
    menu().levelky_prid();
    for (int i = 0; i < 24; ++i) frame();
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

// The first opening of the level select in a fresh game: started as a player starts it
// (the start-up scene, then the menu), the progress of a player at level 600, the levels
// button pressed once the menu has settled. The opening is every frame from the press to
// the first frame that shows the open level select whole (its first page with every
// picture drawn); each frame's time includes waiting for its drawing. The benchmark's
// time is the worst of those frames; `drop_in_ms` is the worst before the page shows (the
// panel's slide in and its wait), `shown_ms` the frame that first shows the page, `frames`
// how many the opening took, `late_frames` how many ended with pictures still being made.
// Arguments: as in a window (1: only what changed is drawn again, large pictures are made
// on the texture cache's worker and drawn when ready; 0: headless, every frame whole,
// every picture made before the frame is drawn), and the screen's height (16:9).
void BM_FirstOpeningOfTheLevelSelect(benchmark::State& state) {
  const bool window = state.range(0) != 0;
  double cpu = 0, drop_in = 0, shown = 0, frames = 0, late = 0;
  for (auto _ : state) {
    Game g(std::nullopt, MNAU_BENCH_ASSETS, static_cast<int>(state.range(1)));
    g.wait_for_drawing = true;
    platform::Renderer& r = *g.host->renderer();
    r.textures().set_background(window);
    r.set_present_only_changes(window);
    game::_menu::levelka = 600;
    std::fill(game::_menu::pole_hviezdy.begin(), game::_menu::pole_hviezdy.end(), "111");
    for (int i = 0; i < 120; ++i) g.frame();  // the menu is in, the next copy loaded
    Cost worst, dropping;
    double shown_frame = 0;
    int n = 0;
    g.menu().levelky_prid();
    const platform::Node& levs = *game::find_object("Canvas/levelky/levs");
    for (bool open = false; !open && n < 120; ++n) {
      Cost c = g.frame();
      worst.worst_of(c);
      if (!levs.active_in_hierarchy()) dropping.worst_of(c);
      open = levs.active_in_hierarchy() && r.textures().pending() == 0;
      if (levs.active_in_hierarchy() && shown_frame == 0) shown_frame = c.drawn;
      if (r.textures().pending() > 0) ++late;
    }
    state.SetIterationTime(worst.drawn / 1000);
    cpu += worst.cpu;
    drop_in += dropping.drawn;
    shown += shown_frame;
    frames += n;
    auto avg = [](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
    state.counters["main_thread_cpu_ms"] = avg(cpu);
    state.counters["drop_in_ms"] = avg(drop_in);
    state.counters["shown_ms"] = avg(shown);
    state.counters["frames"] = avg(frames);
    state.counters["late_frames"] = avg(late);
  }
}
BENCHMARK(BM_FirstOpeningOfTheLevelSelect)
    ->Args({0, 1080})
    ->Args({1, 1080})
    ->Args({1, 720})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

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
