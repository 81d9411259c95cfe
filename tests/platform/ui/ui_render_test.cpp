// Interface drawn by the headless host (off-screen OpenGL) and read back.
#include <SDL_image.h>

#include <filesystem>
#include <utility>

#include "platform/render/render_host.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas_renderer.h"
#include "ui_fixture.h"

namespace mnau::platform::test {
namespace {

struct Rgb {
  int r, g, b;
};
Rgb pixel(SDL_Surface* s, float fx, float fy) {
  int x = std::clamp(static_cast<int>(fx), 0, s->w - 1), y = std::clamp(static_cast<int>(fy), 0, s->h - 1);
  Uint32 v = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4);
  Uint8 r, g, b;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return {r, g, b};
}
bool near(Rgb a, Rgb b, int tol = 6) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
int count_near(SDL_Surface* s, Rect area, Rgb c, int tol = 12) {
  int n = 0;
  for (int y = static_cast<int>(area.min.y); y < static_cast<int>(area.max().y); ++y)
    for (int x = static_cast<int>(area.min.x); x < static_cast<int>(area.max().x); ++x)
      if (near(pixel(s, static_cast<float>(x), static_cast<float>(y)), c, tol)) ++n;
  return n;
}

class UiRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Fonts::global().available()) GTEST_SKIP() << "no Comfortaa font installed";
    register_ui_components();
    RenderHostConfig cfg;
    cfg.headless = true;
    cfg.width = 960;
    cfg.height = 540;
    auto made = RenderHost::create(cfg);
    ASSERT_TRUE(made.host) << made.error;
    host = std::move(made.host);
    EngineConfig ec;
    ec.assets_dir = MNAU_TEST_ASSETS;
    ec.headless = true;
    engine = std::make_unique<Engine>(ec);
    renderer = &Renderer::install(*engine, *host);
    install_ui(*engine);
  }
  void TearDown() override {
    engine.reset();
    host.reset();
  }
  Scene& scene() { return engine->scenes().active(); }
  Node* rect(Node* parent, const std::string& name, Vec2 anchored, Vec2 size) {
    Node* n = scene().create_node(name, parent);
    n->add_component<RectTransform>().size_delta = size;
    n->set_anchored_position(anchored);
    return n;
  }
  SurfacePtr frame() {
    engine->frame(1.0 / 60);
    return renderer->render_to_surface();
  }
  std::filesystem::path save(SDL_Surface* s, const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / "mnau_ui";
    std::filesystem::create_directories(dir);
    auto p = dir / name;
    IMG_SavePNG(s, p.string().c_str());
    return p;
  }

  std::unique_ptr<RenderHost> host;
  std::unique_ptr<Engine> engine;
  Renderer* renderer = nullptr;
};

TEST_F(UiRenderTest, PanelWithRichLabelAndFilledBar) {
  Node* root = scene().create_node("Canvas");
  root->add_component<RectTransform>();
  root->add_component<Canvas>();
  // At 960 x 540 the canvas scale is 0.5: reference units are half pixels.
  Node* panel = rect(root, "panel", {0, 0}, {1400, 860});
  panel->add_component<Image>().set_color({0.16f, 0.22f, 0.40f, 1});
  Node* title = rect(panel, "score_txt", {0, 200}, {1200, 340});
  auto& label = title->add_component<Label>();
  label.font_size = 120;
  label.font = FontStyle::bold;
  label.set_text("<size=70%>score</size>\n<sprite=4>120<sprite=0>");
  Node* bar = rect(panel, "bar", {0, -180}, {1000, 90});
  bar->add_component<Image>().set_color({0.35f, 0.35f, 0.38f, 1});
  Node* fill = rect(bar, "maska", {0, 0}, {1000, 90});
  auto& img = fill->add_component<Image>();
  img.set_color({0.25f, 0.80f, 0.30f, 1});
  img.fill_method = FillMethod::horizontal;
  img.set_fill_amount(0.4f);
  Node* star = rect(panel, "star", {-580, -180}, {120, 120});
  star->add_component<Image>().sprite = "art/icons/star.svg";
  Node* note = rect(panel, "note", {0, -330}, {1300, 80});
  auto& small = note->add_component<Label>();
  small.font_size = 48;
  small.set_text("<color=yellow>ink</color> left: <color=#ff8080>40%</color> <b>of</b> the <i>bar</i> <nope> <sprite=7>");

  auto s = frame();
  ASSERT_TRUE(s);
  auto path = save(s.get(), "panel.png");
  std::cout << "frame written to " << path << "\n";

  // The bar: filled green over its left 40 %, grey after. Bar spans x 230..730 px.
  const Rgb green{64, 204, 77}, grey{89, 89, 97};
  float y = 270 + 90;
  EXPECT_TRUE(near(pixel(s.get(), 240, y), green));
  EXPECT_TRUE(near(pixel(s.get(), 420, y), green));
  EXPECT_TRUE(near(pixel(s.get(), 440, y), grey));
  EXPECT_TRUE(near(pixel(s.get(), 720, y), grey));
  // The star picture in its place, the panel colour around it.
  EXPECT_GT(count_near(s.get(), {{165, 330}, {60, 60}}, {255, 210, 60}, 20), 600);
  // The label: white letters and the coin icon (gold) in its rectangle.
  Rect label_area{{180, 100}, {600, 170}};
  EXPECT_GT(count_near(s.get(), label_area, {255, 255, 255}, 10), 800);
  EXPECT_GT(count_near(s.get(), label_area, {247, 197, 49}, 20), 200);
  // The smaller first line sits above the second and is narrower.
  EXPECT_GT(count_near(s.get(), {{180, 100}, {600, 60}}, {255, 255, 255}, 10), 100);
  // Yellow words in the note.
  EXPECT_GT(count_near(s.get(), {{120, 420}, {720, 40}}, {255, 255, 0}, 40), 20);
}

// A tint stretched over the whole screen and beyond (the dim behind a panel) is drawn
// from its own 16 pixels: rasterised at thousands of pixels a side it stalled the game
// for seconds at each new window size. A drawing with detail is still rasterised large.
TEST_F(UiRenderTest, APlainTintStretchedBeyondTheScreenIsDrawnFromItsOwnSize) {
  Node* root = scene().create_node("root");
  root->add_component<RectTransform>();
  root->add_component<Canvas>();
  auto& tint = rect(root, "tint", {0, 0}, {8000, 8000})->add_component<Image>();
  tint.sprite = "art/ui/white.svg";
  tint.set_color({0.2f, 0.4f, 0.6f, 1});
  auto s = frame();
  ASSERT_TRUE(s);
  for (auto [x, y] : {std::pair{480.f, 270.f}, {2.f, 2.f}, {957.f, 537.f}})
    EXPECT_TRUE(near(pixel(s.get(), x, y), {51, 102, 153})) << x << "," << y;
  TextureCache& cache = renderer->textures();
  EXPECT_LE(cache.stats().bytes, size_t{32 * 32 * 4}) << "the tint was rasterised at screen size";
  EXPECT_TRUE(cache.is_uniform_svg("art/ui/white.svg"));
  EXPECT_FALSE(cache.is_uniform_svg("art/icons/star.svg"));
  EXPECT_FALSE(cache.is_uniform_svg("art/ui/white_missing.png"));
}

TEST_F(UiRenderTest, CanvasesDrawInOrderAndMasksClip) {
  Node* low = scene().create_node("low");
  low->add_component<RectTransform>();
  low->add_component<Canvas>().sorting_order = 5;
  Node* high = scene().create_node("high");
  high->add_component<RectTransform>();
  high->add_component<Canvas>().sorting_order = -1;
  rect(low, "red", {0, 0}, {400, 400})->add_component<Image>().set_color({1, 0, 0, 1});
  rect(high, "blue", {0, 0}, {600, 600})->add_component<Image>().set_color({0, 0, 1, 1});
  // A masked child sticking out of its parent is cut at the parent's edge.
  Node* viewport = rect(low, "viewport", {-600, 0}, {200, 200});
  viewport->add_component<RectMask>();
  rect(viewport, "wide", {0, 0}, {600, 100})->add_component<Image>().set_color({0, 1, 0, 1});
  auto s = frame();
  ASSERT_TRUE(s);
  save(s.get(), "order.png");
  EXPECT_TRUE(near(pixel(s.get(), 480, 270), {255, 0, 0}));  // higher order on top
  EXPECT_TRUE(near(pixel(s.get(), 480 + 130, 270), {0, 0, 255}));
  EXPECT_TRUE(near(pixel(s.get(), 180, 270), {0, 255, 0}));  // inside the mask
  EXPECT_FALSE(near(pixel(s.get(), 180 + 70, 270), {0, 255, 0}));  // outside it
}

TEST_F(UiRenderTest, ManyLabelsReuseTheirText) {
  Node* root = scene().create_node("Canvas");
  root->add_component<RectTransform>();
  root->add_component<Canvas>();
  for (int i = 0; i < 30; ++i) {
    Node* n = rect(root, "l" + std::to_string(i), {-700.0f + (i % 6) * 280, 400.0f - (i / 6) * 180}, {260, 160});
    n->add_component<Label>().set_text("<size=70%>level</size>\n<sprite=7>" + std::to_string(i));
  }
  // Turned and scaled elements are drawn as quads.
  Node* turned = rect(root, "turned", {0, -420}, {300, 120});
  turned->set_local_rotation(20);
  turned->set_local_scale({1.3f, 1.3f, 1});
  turned->add_component<Image>().sprite = "art/icons/star.svg";
  Node* caption = rect(turned, "caption", {0, 0}, {300, 120});
  caption->add_component<Label>().set_text("<color=black>turned</color>");
  auto s = frame();
  ASSERT_TRUE(s);
  save(s.get(), "labels.png");
  auto* cr = engine->module<CanvasRenderer>();
  ASSERT_TRUE(cr);
  uint64_t first = cr->stats().text_rasterised;
  EXPECT_GT(first, 30u);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(cr->stats().text_rasterised, first);
}

// In a window each frame is compared with the one shown and drawn again only in the boxes
// that changed: text still moves to the atlas, and a frame drawn in boxes ends as the
// whole frame would.
TEST_F(UiRenderTest, AFrameDrawnInBoxesEndsAsTheWholeFrame) {
  renderer->set_present_only_changes(true);
  Node* root = scene().create_node("Canvas");
  root->add_component<RectTransform>();
  root->add_component<Canvas>();
  std::vector<Label*> labels;
  for (int i = 0; i < 12; ++i) {
    Node* n = rect(root, "l" + std::to_string(i), {-700.0f + (i % 6) * 280, 300.0f - (i / 6) * 300}, {260, 160});
    labels.push_back(&n->add_component<Label>());
    labels.back()->set_text("<size=70%>level</size>\n<sprite=7>" + std::to_string(i));
  }
  rect(root, "star", {0, -380}, {200, 200})->add_component<Image>().sprite = "art/icons/star.svg";
  for (int i = 0; i < 6; ++i) engine->frame(1.0 / 60);
  auto* cr = engine->module<CanvasRenderer>();
  ASSERT_TRUE(cr);
  EXPECT_GE(cr->stats().atlas_entries, 12u) << "text that stayed did not move to the atlas";
  labels[0]->set_text("<color=black>changed</color>");
  labels[11]->set_text("<size=70%>level</size>\n<sprite=3>99");
  engine->frame(1.0 / 60);
  ASSERT_TRUE(renderer->presented());
  auto boxes = renderer->read_pixels();
  auto whole = renderer->render_to_surface();
  ASSERT_TRUE(boxes && whole);
  int differ = 0;
  for (int y = 0; y < whole->h; ++y)
    for (int x = 0; x < whole->w; ++x)
      if (!near(pixel(boxes.get(), static_cast<float>(x), static_cast<float>(y)),
                pixel(whole.get(), static_cast<float>(x), static_cast<float>(y)), 0))
        ++differ;
  EXPECT_EQ(differ, 0);
}

TEST_F(UiRenderTest, PagedViewShowsOnePageThroughItsMask) {
  Node* root = scene().create_node("Canvas");
  root->add_component<RectTransform>();
  root->add_component<Canvas>();
  Node* levs = rect(root, "levs", {0, 0}, {1200, 700});
  levs->add_component<Image>().set_color({0.2f, 0.25f, 0.45f, 1});
  levs->add_component<RectMask>();
  Node* content = rect(levs, "lev_btns", {0, 0}, {0, 0});
  auto& crt = *content->get_component<RectTransform>();
  crt.anchor_min = {0, 0};
  crt.anchor_max = {1, 1};
  const Color colours[] = {{0.9f, 0.3f, 0.3f, 1}, {0.3f, 0.8f, 0.3f, 1}, {0.9f, 0.8f, 0.2f, 1}};
  for (int p = 0; p < 3; ++p) {
    Node* page = rect(content, "page00" + std::to_string(p + 1), {0, 0}, {0, 0});
    auto& prt = *page->get_component<RectTransform>();
    prt.anchor_min = {0, 0};
    prt.anchor_max = {1, 1};
    for (int b = 0; b < 9; ++b) {
      Node* btn = rect(page, "lev", {-380.0f + (b % 3) * 380, 220.0f - (b / 3) * 220}, {300, 180});
      btn->add_component<Image>().set_color(colours[p]);
      auto& l = rect(btn, "txt", {0, 0}, {300, 180})->add_component<Label>();
      l.font_size = 90;
      l.set_text(std::to_string(p * 9 + b + 1));
    }
  }
  auto& view = levs->add_component<PagedScrollView>();
  view.content = content;
  view.set_up_on_start = false;
  view.Start2();
  view.SetPage(1, false);
  auto s = frame();
  ASSERT_TRUE(s);
  save(s.get(), "paged.png");
  Rect inside{{180, 95}, {600, 350}};
  Rect left_of_view{{0, 95}, {175, 350}}, right_of_view{{785, 95}, {175, 350}};
  const Rgb green{77, 204, 77}, red{230, 77, 77}, yellow{230, 204, 51};
  EXPECT_GT(count_near(s.get(), inside, green), 20000);
  EXPECT_EQ(count_near(s.get(), inside, red), 0);
  EXPECT_EQ(count_near(s.get(), inside, yellow), 0);
  // The neighbours are cut at the view's edge.
  EXPECT_EQ(count_near(s.get(), left_of_view, red), 0);
  EXPECT_EQ(count_near(s.get(), right_of_view, yellow), 0);
}

TEST_F(UiRenderTest, FullAtlasPagesAreEmptiedAndRefilled) {
  // Twelve big labels get new numbers every fourth frame (long enough to move to the
  // atlas) and fill its pages soon; each change also adds a label that keeps its
  // text, so that every page holds something still on screen when one is emptied.
  struct Board {
    std::vector<Label*> counting, kept;
  };
  auto build = [&](Board& b) {
    Node* root = scene().create_node("Canvas");
    root->add_component<RectTransform>();
    root->add_component<Canvas>();
    for (int i = 0; i < 12; ++i) {
      Node* n = rect(root, "l", {-700.0f + (i % 4) * 460, 300.0f - (i / 4) * 300}, {440, 280});
      auto& l = n->add_component<Label>();
      l.font_size = 200;
      b.counting.push_back(&l);
    }
  };
  auto step = [&](Board& b, int frame_number) {
    if (frame_number % 4) return;
    int f = frame_number / 4;
    for (size_t i = 0; i < b.counting.size(); ++i)
      b.counting[i]->set_text(std::to_string(1000 + f * 12 + static_cast<int>(i)));
    Node* n = rect(scene().find("Canvas"), "kept", {-860.0f + (f % 40) * 40, -470.0f + (f / 40) * 60}, {200, 100});
    auto& l = n->add_component<Label>();
    l.font_size = 60;
    l.set_color({1, 0.8f, 0.2f, 1});
    l.set_text("k" + std::to_string(f));
    b.kept.push_back(&l);
  };
  Board board;
  build(board);
  auto* cr = engine->module<CanvasRenderer>();
  SurfacePtr after_resets;
  int frames = 120;
  for (int f = 0; f < frames; ++f) {
    step(board, f);
    after_resets = frame();
  }
  ASSERT_GE(cr->stats().atlas_resets, 6u);
  EXPECT_LE(cr->stats().atlas_pages, AtlasPages::kMaxPages);
  save(after_resets.get(), "atlas.png");

  // The same screen drawn by a fresh renderer, with an empty atlas, looks the same.
  TearDown();
  SetUp();
  Board fresh;
  build(fresh);
  for (int f = 0; f < frames; ++f) step(fresh, f);
  SurfacePtr clean = frame();
  int differing = 0;
  for (int y = 0; y < clean->h; y += 2)
    for (int x = 0; x < clean->w; x += 2)
      if (!near(pixel(after_resets.get(), x, y), pixel(clean.get(), x, y), 8)) ++differing;
  EXPECT_LT(differing, 20);
}

}  // namespace
}  // namespace mnau::platform::test
