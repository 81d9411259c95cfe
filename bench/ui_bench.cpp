// Interface costs on SDL's off-screen driver at 1920x1080: 30 rich-text labels (size and
// sprite tags) on a panel, drawn from the text atlas and with some of them counting up
// (new text every frame); layout and pointer routing over a level select of 67
// pages of 9 buttons with three pages active; parsing a rich-text line.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/render/render_host.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

using namespace mnau::platform;

namespace {

struct Ui {
  std::unique_ptr<RenderHost> host;
  std::unique_ptr<Engine> engine;
  Renderer* renderer = nullptr;
  Node* root = nullptr;
  std::vector<Label*> labels;

  explicit Ui(bool draw) {
    register_ui_components();
    if (draw) {
      RenderHostConfig cfg;
      cfg.headless = true;
      auto made = RenderHost::create(cfg);
      if (!made.host) return;
      host = std::move(made.host);
    } else {
      SDL_InitSubSystem(SDL_INIT_EVENTS);
    }
    EngineConfig ec;
    ec.assets_dir = MNAU_BENCH_ASSETS;
    ec.headless = true;
    engine = std::make_unique<Engine>(ec);
    if (host) renderer = &Renderer::install(*engine, *host);
    install_ui(*engine);
    Scene& s = engine->scenes().active();
    root = s.create_node("Canvas");
    root->add_component<RectTransform>();
    root->add_component<Canvas>();
  }
  ~Ui() {
    engine.reset();
    host.reset();
    if (!renderer) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  bool ok() const { return engine != nullptr; }

  Node* rect(Node* parent, const std::string& name, Vec2 anchored, Vec2 size) {
    Node* n = engine->scenes().active().create_node(name, parent);
    n->add_component<RectTransform>().size_delta = size;
    n->set_anchored_position(anchored);
    return n;
  }

  void panel_with_labels() {
    Node* panel = rect(root, "panel", {0, 0}, {1800, 1000});
    panel->add_component<Image>().set_color({0.15f, 0.2f, 0.35f, 1});
    for (int i = 0; i < 30; ++i) {
      Node* n = rect(panel, "txt", {-750.0f + (i % 6) * 300, 400.0f - (i / 6) * 200}, {280, 180});
      auto& l = n->add_component<Label>();
      l.font_size = 48;
      l.set_text("<size=70%>score</size>\n<sprite=4>" + std::to_string(100 + i) + "<sprite=0>");
      labels.push_back(&l);
    }
  }
};

// The same frame with the labels' text switched off: what the labels add is the
// difference to the next one.
void BM_PanelWithoutLabels(benchmark::State& state) {
  Ui ui(true);
  if (!ui.ok()) {
    state.SkipWithError("no off-screen video");
    return;
  }
  ui.panel_with_labels();
  for (Label* l : ui.labels) l->set_enabled(false);
  ui.engine->frame(1.0 / 60);
  for (auto _ : state) {
    ui.engine->frame(1.0 / 60);  // draws and presents
  }
}
BENCHMARK(BM_PanelWithoutLabels)->Unit(benchmark::kMicrosecond);

void BM_ThirtyRichLabels(benchmark::State& state) {
  Ui ui(true);
  if (!ui.ok()) {
    state.SkipWithError("no off-screen video");
    return;
  }
  ui.panel_with_labels();
  ui.engine->frame(1.0 / 60);
  for (auto _ : state) {
    ui.engine->frame(1.0 / 60);  // draws and presents
  }
}
BENCHMARK(BM_ThirtyRichLabels)->Unit(benchmark::kMicrosecond);

// Counting up: `changing` of the 30 labels get a new number every frame (the result
// screen's score and the three coin labels of a shop purchase are 1 and 3).
void BM_ThirtyRichLabelsCounting(benchmark::State& state) {
  Ui ui(true);
  if (!ui.ok()) {
    state.SkipWithError("no off-screen video");
    return;
  }
  ui.panel_with_labels();
  const size_t changing = static_cast<size_t>(state.range(0));
  int n = 0;
  for (auto _ : state) {
    ++n;
    for (size_t i = 0; i < changing; ++i)
      ui.labels[i]->set_text("<size=70%>score</size>\n<sprite=4>" + std::to_string(n * 7 + i) + "<sprite=0>");
    ui.engine->frame(1.0 / 60);
  }
}
BENCHMARK(BM_ThirtyRichLabelsCounting)->Arg(3)->Arg(30)->Unit(benchmark::kMicrosecond);

// 67 pages of 9 buttons (image, label, three star images, lock), three pages active,
// the pointer moving over them: one frame of layout and routing, no drawing.
void BM_LevelSelectRouting(benchmark::State& state) {
  Ui ui(false);
  Node* levs = ui.rect(ui.root, "levs", {0, 0}, {1600, 900});
  levs->add_component<RectMask>();
  Node* content = ui.rect(levs, "lev_btns", {0, 0}, {0, 0});
  std::vector<Node*> pages;
  for (int p = 0; p < 67; ++p) {
    Node* page = ui.rect(content, "page", {1600.0f * p, 0}, {1600, 900});
    for (int b = 0; b < 9; ++b) {
      Node* btn = ui.rect(page, "lev", {-500.0f + (b % 3) * 500, 300.0f - (b / 3) * 300}, {260, 260});
      btn->add_component<Image>();
      btn->add_component<Button>();
      ui.rect(btn, "txt", {0, 0}, {200, 80})->add_component<Label>().set_text(std::to_string(p * 9 + b + 1));
      Node* stars = ui.rect(btn, "hviezdy", {0, -90}, {200, 60});
      for (int s = 0; s < 3; ++s) ui.rect(stars, "hviezda", {-60.0f + s * 60, 0}, {50, 50})->add_component<Image>();
      ui.rect(btn, "zamok", {0, 0}, {100, 100})->add_component<Image>();
    }
    page->set_active(p < 3);
    pages.push_back(page);
  }
  auto& view = levs->add_component<PagedScrollView>();
  view.content = content;
  ui.engine->frame(1.0 / 60);
  int i = 0;
  for (auto _ : state) {
    inject::pointer_move({300.0f + static_cast<float>(i++ % 1300), 540});
    ui.engine->frame(1.0 / 60);
  }
}
BENCHMARK(BM_LevelSelectRouting)->Unit(benchmark::kMicrosecond);

void BM_ParseRichText(benchmark::State& state) {
  RichTextOptions o;
  o.base_size = 60;
  o.sprite_count = 8;
  std::string text = "<size=70%>score</size>\n<sprite=4>1250<sprite=0> <color=yellow>levelka: 37</color>";
  for (auto _ : state) benchmark::DoNotOptimize(parse_rich_text(text, o));
}
BENCHMARK(BM_ParseRichText)->Unit(benchmark::kMicrosecond);

}  // namespace
