// Rendering costs: a full 1920x1080 frame of a busy level (200 sprites, 20 drawn line
// strips, and with the interface on top 30 rich-text labels) on the accelerated
// renderer of SDL's off-screen driver and on the software renderer, and SVG
// rasterisation of a 512 px sprite, first time and from the cache.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/pathline/path_line.h"
#include "platform/render/camera.h"
#include "platform/render/path_line_renderer.h"
#include "platform/render/render_host.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui.h"

using namespace mnau::platform;

namespace {

struct World {
  std::unique_ptr<RenderHost> host;
  std::unique_ptr<Engine> engine;
  Renderer* renderer = nullptr;

  explicit World(bool software) {
    RenderHostConfig cfg;
    cfg.headless = true;
    cfg.software = software;
    auto made = RenderHost::create(cfg);
    if (!made.host) return;
    host = std::move(made.host);
    EngineConfig ec;
    ec.assets_dir = MNAU_BENCH_ASSETS;
    ec.headless = true;
    engine = std::make_unique<Engine>(ec);
    renderer = &Renderer::install(*engine, *host);
  }
  ~World() {
    engine.reset();
    host.reset();
  }

  void build_level() {
    Scene& s = engine->scenes().active();
    auto& cam = s.create_node("camera")->add_component<Camera>();
    cam.orthographic_size = 6;
    const char* art[] = {"art/demo/cat.svg",  "art/demo/fish.svg",   "art/demo/star.svg",
                         "art/demo/coin.svg", "art/demo/cookie.svg", "art/demo/platform.svg"};
    for (int i = 0; i < 200; ++i) {
      Node* n = s.create_node("sprite");
      n->set_local_position(
          {-10.0f + static_cast<float>(i % 20) * 1.05f, -5.0f + static_cast<float>(i / 20) * 1.1f, 0});
      if (i % 3 == 0) n->set_local_rotation(static_cast<float>(i * 17 % 360));
      auto& r = n->add_component<SpriteRenderer>();
      r.sprite.path = art[i % 6];
      r.size = i % 6 == 5 ? mnau::platform::Vec2{2.0f, 0.25f} : mnau::platform::Vec2{0.9f, 0.9f};
      r.sorting_order = i % 4;
    }
    for (int k = 0; k < 20; ++k) {
      float y0 = -5.5f + static_cast<float>(k) * 0.55f;
      std::vector<mnau::platform::Vec2> path;
      for (int i = 0; i <= 12; ++i) {
        float t = static_cast<float>(i) / 12;
        path.push_back({-10 + 20 * t, y0 + 0.3f * std::sin(t * 9 + static_cast<float>(k))});
      }
      Node* n = s.create_node("ciara");
      // A drawn line as the game makes it: smoothed path, round caps and joins.
      auto& line = n->add_component<PathLine>();
      line.set_collider_mode(PathColliderMode::None);
      line.set_subdivisions(4);
      line.set_width(0.2f);
      line.set_vertex_color({0.9f, 0.3f, 0.4f, 1});
      line.set_style_texture("art/demo/line_crayon.svg");
      line.set_vertices(path);
      line.full_rebuild();
      n->add_component<PathLineRenderer>();
    }
    engine->frame(1.0 / 60);  // start components, rasterise the art once
  }

  // The level's interface: 30 score labels with size and sprite tags on a canvas.
  void add_labels() {
    register_ui_components();
    install_ui(*engine);
    Scene& s = engine->scenes().active();
    Node* canvas = s.create_node("Canvas");
    canvas->add_component<RectTransform>();
    canvas->add_component<Canvas>();
    for (int i = 0; i < 30; ++i) {
      Node* n = s.create_node("txt", canvas);
      n->add_component<RectTransform>().size_delta = {280, 180};
      n->set_anchored_position(
          {-750.0f + static_cast<float>(i % 6) * 300, 400.0f - static_cast<float>(i / 6) * 200});
      auto& l = n->add_component<Label>();
      l.font_size = 48;
      l.set_text("<size=70%>score</size>\n<sprite=4>" + std::to_string(100 + i) + "<sprite=0>");
    }
    engine->frame(1.0 / 60);
  }

  // One frame as the host shows it. Presenting does not wait for the driver, so frames
  // overlap as they do in the game; with `wait`, a one-pixel read makes the driver
  // finish each frame first (the latency of a single frame).
  void frame(bool wait) {
    renderer->render();
    if (!wait) return;
    Uint32 px;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(host->sdl_renderer(), &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
    benchmark::DoNotOptimize(px);
  }
};

void frame_bench(benchmark::State& state, bool software, bool wait, bool labels) {
  World w(software);
  if (!w.renderer) {
    state.SkipWithError("no renderer");
    return;
  }
  w.build_level();
  if (labels) w.add_labels();
  state.SetLabel(w.host->renderer_name());
  for (auto _ : state) w.frame(wait);
}

void BM_Frame200Sprites20Strips_Accelerated(benchmark::State& state) {
  frame_bench(state, false, false, false);
}
void BM_Frame200Sprites20Strips_AcceleratedWaited(benchmark::State& state) {
  frame_bench(state, false, true, false);
}
void BM_Frame200Sprites20Strips_Software(benchmark::State& state) { frame_bench(state, true, true, false); }
void BM_FrameWith30Labels_Accelerated(benchmark::State& state) { frame_bench(state, false, false, true); }
void BM_FrameWith30Labels_AcceleratedWaited(benchmark::State& state) {
  frame_bench(state, false, true, true);
}
void BM_FrameWith30Labels_Software(benchmark::State& state) { frame_bench(state, true, true, true); }
BENCHMARK(BM_Frame200Sprites20Strips_Accelerated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame200Sprites20Strips_AcceleratedWaited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame200Sprites20Strips_Software)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWith30Labels_Accelerated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWith30Labels_AcceleratedWaited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWith30Labels_Software)->Unit(benchmark::kMillisecond);

void BM_Svg512First(benchmark::State& state) {
  World w(false);
  for (auto _ : state) {
    w.renderer->textures().clear();
    benchmark::DoNotOptimize(w.renderer->textures().svg("art/demo/cat.svg", 512, 512));
  }
}
BENCHMARK(BM_Svg512First)->Unit(benchmark::kMillisecond);

void BM_Svg512Cached(benchmark::State& state) {
  World w(false);
  w.renderer->textures().svg("art/demo/cat.svg", 512, 512);
  for (auto _ : state) benchmark::DoNotOptimize(w.renderer->textures().svg("art/demo/cat.svg", 512, 512));
}
BENCHMARK(BM_Svg512Cached)->Unit(benchmark::kMicrosecond);

}  // namespace
