// A drawn run of level 1: the released cat falls to the floor, squashes and comes to
// rest; pictures of both moments go to cat_shots/ in the test program's build folder.
#include <filesystem>

#include "app/composition.h"
#include "app/host.h"
#include "cat_fixture.h"
#include "platform/render/renderer.h"

using namespace mnau;
using namespace mnau::test;
using game::_game;

TEST(Shots, TheCatMidSquashAndAtRest) {
  game::reset_game_state();
  TempDir data;
  app::HostOptions o;
  o.headless = true;
  o.render_headless = true;
  o.assets_dir = MNAU_TEST_ASSETS;
  o.data_dir = data.path();
  o.level = 1;
  o.seed = 7;
  app::Host host(o);
  host.start();
  ASSERT_NE(host.renderer(), nullptr);
  auto frame = [&] { host.frame(platform::Time::kFixedStep); };
  for (int i = 0; i < 120 && !_game::macka; ++i) frame();
  ASSERT_TRUE(_game::macka);
  frame();
  controller().odisti_macku();

  std::filesystem::path dir = MNAU_CAT_SHOTS;
  std::filesystem::remove_all(dir);
  float squash_shot = 0;
  for (int i = 0; i < 180 && squash_shot == 0; ++i) {
    frame();
    // Flattened well past its resting sag: the frame about to be drawn shows it.
    if (float r = extent(cat_body()).ratio(); r < 0.8f) {
      squash_shot = r;
      host.renderer()->request_screenshot(dir / "level1_squash.png");
      frame();
    }
  }
  ASSERT_GT(squash_shot, 0) << "the cat never squashed";
  for (int i = 0; i < 180; ++i) frame();
  float rest = extent(cat_body()).ratio();
  EXPECT_GT(rest, 0.85f);
  host.renderer()->request_screenshot(dir / "level1_rest.png");
  frame();
  for (const char* f : {"level1_squash.png", "level1_rest.png"}) {
    ASSERT_TRUE(std::filesystem::exists(dir / f)) << f;
    EXPECT_GT(std::filesystem::file_size(dir / f), 20000u) << f;
  }
  std::printf("shots in %s (squash h/w %.2f, rest %.2f)\n", dir.c_str(), squash_shot, rest);
}
