// Pictures of the start-up scene, the main menu and its panels, and a light and a dark
// level backdrop, on a wide and a 4:3 screen, as a player sees them. They go to
// menu_shots/ in the test program's build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/composition.h"
#include "app/host.h"
#include "core/game.h"
#include "core/menu.h"
#include "headless_game.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

using namespace mnau;
using namespace mnau::game;

namespace {

struct Screen {
  int width, height;
  const char* name;
};

class MenuShots : public ::testing::TestWithParam<Screen> {
 protected:
  // A run of the game from `level` (or from launch), with pictures taken as it goes.
  struct Run {
    Run(const Screen& s, std::optional<int> level) : screen(s) {
      reset_game_state();
      app::HostOptions o;
      o.headless = true;
      o.render_headless = true;
      o.assets_dir = MNAU_TEST_ASSETS;
      o.data_dir = data.path();
      o.level = level;
      o.screen_width = s.width;
      o.screen_height = s.height;
      host = std::make_unique<app::Host>(o);
      host->start();
    }
    void frames(int n) {
      for (int i = 0; i < n; ++i) host->frame(platform::Time::kFixedStep);
    }
    void until_cat() {
      for (int i = 0; i < 600 && !_game::macka; ++i) frames(1);
    }
    _menu& menu() { return *platform::Camera::main()->node().get_component<_menu>(); }
    void shot(const std::string& what) {
      std::filesystem::path file =
          std::filesystem::path(MNAU_MENU_SHOTS) / (std::string(screen.name) + "-" + what + ".png");
      host->renderer()->request_screenshot(file);
      frames(1);
      ASSERT_TRUE(std::filesystem::exists(file)) << file;
      EXPECT_GT(std::filesystem::file_size(file), 20000u) << file;
      std::printf("%s\n", file.c_str());
    }
    Screen screen;
    test::TempDir data;
    std::unique_ptr<app::Host> host;
  };
};

TEST_P(MenuShots, StartUpMenuAndPanels) {
  Run r(GetParam(), std::nullopt);
  r.frames(60);
  r.shot("startup");
  r.until_cat();
  r.frames(60);
  r.shot("menu");
  r.menu().options_menu_prid();
  r.frames(60);
  r.shot("options");
  r.menu().options_menu_odid();
  r.menu().how_menu_prid();
  r.frames(60);
  r.shot("how-to-play");
  r.menu().how_menu_odid();
  r.menu().cheat_menu_prid();
  r.frames(60);
  r.shot("developer");
}

TEST_P(MenuShots, LightAndDarkBackdrops) {
  for (auto [level, name] : {std::pair{1, "level1-light"}, std::pair{7, "level7-dark"}}) {
    Run r(GetParam(), level);
    r.until_cat();
    r.frames(40);
    r.shot(name);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuShots, ::testing::Values(Screen{1920, 1080, "wide"}, Screen{1440, 1080, "4x3"}),
                         [](const auto& info) { return std::string(info.param.name == std::string("wide") ? "wide" : "four_by_three"); });

}  // namespace
