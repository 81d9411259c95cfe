// Pictures of the level select as a player sees it, on a wide and a 4:3 screen: the
// first page and the last, once with a few levels open (locks, stars, the marker) and
// once with all of them. They go to level_select_shots/ in the test program's build
// folder.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <utility>

#include "app/composition.h"
#include "app/host.h"
#include "core/game.h"
#include "core/menu.h"
#include "core/scene_lookup.h"
#include "headless_game.h"
#include "log_lines.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/ui/paged_scroll_view.h"

using namespace mnau;
using namespace mnau::game;

namespace {

struct Shot {
  int width, height;
  int levelka;
  const char* name;
};

// The game scene's main menu, headless with drawing, on a fresh data folder.
app::HostOptions menu_options(const test::TempDir& data, int width, int height) {
  app::HostOptions o;
  o.headless = true;
  o.render_headless = true;
  o.assets_dir = MNAU_TEST_ASSETS;
  o.data_dir = data.path();
  o.level = 0;
  o.screen_width = width;
  o.screen_height = height;
  return o;
}

class LevelSelectShots : public ::testing::TestWithParam<Shot> {};

TEST_P(LevelSelectShots, FirstAndLastPage) {
  const Shot c = GetParam();
  reset_game_state();
  test::TempDir data;
  app::Host host(menu_options(data, c.width, c.height));
  host.start();
  ASSERT_NE(host.renderer(), nullptr);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) host.frame(platform::Time::kFixedStep);
  };
  for (int i = 0; i < 120 && !_game::macka; ++i) frames(1);
  frames(40);
  _menu::levelka = c.levelka;
  const char* hviezdy[] = {"111", "101", "100", "110", "011", "111"};
  for (int i = 0; i < 6; ++i) _menu::pole_hviezdy[static_cast<size_t>(i)] = hviezdy[i];
  _menu::pole_hviezdy[599] = "111";
  _menu::pole_hviezdy[597] = "100";
  platform::Camera::main()->node().get_component<_menu>()->levelky_prid();
  // Half way down: the panel's edge over the menu.
  frames(4);
  const auto dropping = std::filesystem::path(MNAU_LEVEL_SELECT_SHOTS) / (std::string(c.name) + "-dropin.png");
  host.renderer()->request_screenshot(dropping);
  frames(26);
  EXPECT_TRUE(std::filesystem::exists(dropping)) << dropping;

  auto& view = *host.engine().scenes().find("Canvas/levelky/levs")->get_component<platform::PagedScrollView>();
  std::filesystem::path dir = std::filesystem::path(MNAU_LEVEL_SELECT_SHOTS);
  for (int page : {0, 66}) {
    view.SetPage(page, false);
    frames(30);  // the newest button's wiggle shows between its turns
    std::filesystem::path file = dir / (std::string(c.name) + "-page" + std::to_string(page) + ".png");
    host.renderer()->request_screenshot(file);
    frames(1);
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_GT(std::filesystem::file_size(file), 20000u) << file;
    std::printf("%s\n", file.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, LevelSelectShots,
                         ::testing::Values(Shot{1920, 1080, 5, "wide-levelka5"}, Shot{1440, 1080, 600, "4x3-levelka600"},
                                           Shot{1920, 1080, 600, "wide-levelka600"}, Shot{1440, 1080, 5, "4x3-levelka5"}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

// As in a window: the shown page's neighbours are decoded ahead on the texture cache's
// worker, so the frame that turns to one draws all its thumbnails without loading any.
TEST(LevelSelectThumbnails, TheNeighbouringPagesAreReadyBeforeTheSwipe) {
  reset_game_state();
  test::TempDir data;
  app::Host host(menu_options(data, 960, 540));
  host.start();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) host.frame(platform::Time::kFixedStep);
  };
  for (int i = 0; i < 120 && !_game::macka; ++i) frames(1);
  frames(40);
  platform::TextureCache& cache = host.renderer()->textures();
  cache.set_background(true);
  _menu::levelka = 12;
  platform::Camera::main()->node().get_component<_menu>()->levelky_prid();
  frames(30);
  auto& view = *host.engine().scenes().find("Canvas/levelky/levs")->get_component<platform::PagedScrollView>();
  ASSERT_EQ(view.current_page(), 1);
  cache.finish_pending();
  frames(1);
  for (int level = 1; level <= 9; ++level)
    EXPECT_TRUE(cache.cached("resources/urovne/" + zero_padded(level, 3) + ".png")) << level;
  const auto before = cache.stats();
  view.SetPage(0, false);
  frames(1);
  EXPECT_EQ(cache.stats().loaded, before.loaded) << "nothing decoded for the page change";
  EXPECT_GE(cache.stats().hits - before.hits, 9u);
}

// The menu of a fresh game, its pictures made on the texture cache's worker as in a
// window, settled until the level select is prepared (the scene's next copy loaded, the
// pages filled, their pictures made ahead).
struct MenuAsInAWindow {
  test::TempDir data;
  app::Host host;
  // The game-wide state is reset before the host is made.
  MenuAsInAWindow(int width, int height, int levelka) : host((reset_game_state(), menu_options(data, width, height))) {
    host.start();
    cache().set_background(true);
    _menu::levelka = levelka;
    for (int i = 0; i < 120 && !_game::macka; ++i) frames(1);
    frames(120);
    cache().finish_pending();
    frames(1);
  }
  platform::TextureCache& cache() { return host.renderer()->textures(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host.frame(platform::Time::kFixedStep);
  }
};

// As in a window: the panel's pictures are made on the worker ahead of the opening and
// kept whatever the budget (those the scene start finds, then all that the open panel
// showed), and so are the thumbnails of the page it opens on: a later first opening
// draws every picture from the cache and makes none.
TEST(LevelSelectThumbnails, AFirstOpeningDrawsPicturesMadeAhead) {
  MenuAsInAWindow game(960, 540, 12);
  platform::TextureCache& cache = game.cache();
  auto frames = [&](int n) { game.frames(n); };
  const size_t kept_at_start = cache.kept_bytes();
  EXPECT_GT(kept_at_start, 0u);
  for (int level = 10; level <= 18; ++level)
    EXPECT_TRUE(cache.cached("resources/urovne/" + zero_padded(level, 3) + ".png")) << level;
  _menu& menu = *platform::Camera::main()->node().get_component<_menu>();
  menu.levelky_prid();
  frames(30);
  cache.finish_pending();
  frames(1);
  EXPECT_GT(cache.kept_bytes(), kept_at_start) << "the slider and arrows are kept once shown";
  menu.levelky_odid();
  frames(60);
  // Whatever a budget or an idle spell drops, the kept pictures stay.
  cache.set_budget(0);
  cache.trim_to_budget();
  cache.trim(0);
  const auto before = cache.stats();
  menu.levelky_prid();
  frames(30);
  EXPECT_EQ(cache.stats().rasterised, before.rasterised) << "the opening rasterised a picture";
}


// As in a window, in a fresh game: the pages, arrows and slider are hidden until the
// panel is in, yet their pictures are made ahead at the sizes they are drawn at. The
// first opening makes only what comes with it: the newest level's marker, and the
// slider's fill (its length follows the page shown).
TEST(LevelSelectThumbnails, TheFirstOpeningFindsItsHiddenPartsPicturesMade) {
  setenv("MNAU_TRACE_RASTERS", "1", 1);
  platform::log::set_min_level(platform::LogLevel::info);
  MenuAsInAWindow game(1280, 720, 600);
  test::LogLines log;
  platform::Camera::main()->node().get_component<_menu>()->levelky_prid();
  game.frames(30);
  game.cache().finish_pending();
  std::vector<std::string> made;
  for (const std::string& line : log.of(platform::LogLevel::info))
    if (line.starts_with("raster: art/") && line.find("level_marker.svg") == std::string::npos &&
        line.find("slider_fill.svg") == std::string::npos && line.find("paw.svg") == std::string::npos)
      made.push_back(line);
  EXPECT_TRUE(made.empty()) << "made at the opening: " << testing::PrintToString(made);
  EXPECT_GE(log.count_containing("raster: art/ui/level_marker.svg"), 1) << "the trace shows what was made";
}

// The open panel's backdrop covers every pixel, so the level behind it is not drawn: the
// picture is the same as with the level drawn, on a wide, a 4:3 and a 21:9 screen, and
// the close button shows the level again from the first frame of the way out.
TEST(LevelSelectCover, TheOpenPanelHidesTheLevelWithoutChangingAPixel) {
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1440, 1080}, std::pair{2520, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    reset_game_state();
    test::HeadlessGame::Options o;
    o.level = 0;
    o.width = w;
    o.height = h;
    o.render = true;
    test::HeadlessGame g(o);
    g.until_cat();
    g.seconds(0.7);  // the menu's buttons are in
    platform::Camera& cam = *platform::Camera::main();
    platform::Renderer& r = *g.host().renderer();
    // Whether the frame shows anything of the level: drawn once without it, once with it.
    auto level_shows = [&] {
      const bool was = cam.world_covered;
      cam.world_covered = true;
      platform::SurfacePtr without = r.render_to_surface();
      cam.world_covered = false;
      platform::SurfacePtr with = r.render_to_surface();
      cam.world_covered = was;
      EXPECT_TRUE(without && with && without->pitch == with->pitch);
      return !without || !with ||
             std::memcmp(without->pixels, with->pixels, static_cast<size_t>(with->pitch * with->h)) != 0;
    };
    EXPECT_FALSE(cam.world_covered);
    EXPECT_TRUE(level_shows()) << "the menu shows its level";
    g.press("Canvas/buttons_menu/levels_btn");
    g.frames(30);
    EXPECT_TRUE(cam.world_covered);
    EXPECT_FALSE(level_shows()) << "something of the level shows through the panel";
    g.press("Canvas/levelky/zavri_btn");
    EXPECT_FALSE(cam.world_covered);
  }
}

}  // namespace
