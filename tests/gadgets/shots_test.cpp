// A drawn run of the laser's demo level: food dropped into the floor beam is zapped, the
// beam bends to it and the food goes dark. The picture goes to gadget_shots/ in the test
// program's build folder.
#include <filesystem>

#include "app/composition.h"
#include "app/host.h"
#include "gadget_fixture.h"
#include "gadgets/laser_skript.h"
#include "platform/render/renderer.h"

using namespace mnau;
using namespace mnau::test;
using game::_game;

TEST(Shots, ZappedFoodAndTheBentBeam) {
  game::reset_game_state();
  TempDir data;
  app::HostOptions o;
  o.headless = true;
  o.render_headless = true;
  o.assets_dir = MNAU_TEST_ASSETS;
  o.data_dir = data.path();
  o.level = 421;
  app::Host host(o);
  host.start();
  ASSERT_NE(host.renderer(), nullptr);
  auto frame = [&] { host.frame(platform::Time::kFixedStep); };
  for (int i = 0; i < 120 && !_game::macka; ++i) frame();
  ASSERT_TRUE(_game::macka);
  frame();
  // The first item slips off its stand over the floor beam.
  platform::Node& jedlo = *level_node().find("jedlo");
  jedlo.get_component<platform::RigidBody2D>()->set_position({1.0f, -3.0f});
  for (int i = 0; i < 60 && !_game::failed_vybehlo; ++i) frame();
  ASSERT_TRUE(_game::failed_vybehlo) << "the food never reached the beam";
  for (int i = 0; i < 12; ++i) frame();  // burnt (0.2 s), the beam still bent (0.4 s)
  std::filesystem::path dir = MNAU_GADGET_SHOTS;
  std::filesystem::remove_all(dir);
  host.renderer()->request_screenshot(dir / "laser_zap.png");
  frame();
  ASSERT_TRUE(std::filesystem::exists(dir / "laser_zap.png"));
  EXPECT_GT(std::filesystem::file_size(dir / "laser_zap.png"), 20000u);
  std::printf("shot in %s\n", (dir / "laser_zap.png").c_str());
}
