// With advertising switched off, a player meets no advertisement however long they play:
// twenty levels won one after the other through the real scene switch, with the local
// service and a player far enough on for banners and interstitials.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "core/game.h"
#include "core/menu.h"
#include "headless_game.h"
#include "saved_levelka.h"
#include "platform/render/camera.h"
#include "platform/services/ad_service.h"

using namespace mnau;
using namespace mnau::game;


TEST(AdsOff, TwentyLevelPlaysShowNoAdvertisement) {
  test::TempDir dir;
  test::save_levelka(dir.path(), 600);  // a player who has come far: every level open
  test::HeadlessGame::Options o;
  o.level = 1;
  o.data_dir = dir.path();
  o.no_ads = true;
  test::HeadlessGame g(o);
  g.until_cat();
  platform::AdService& ads = platform::ad_service(g.engine());
  ASSERT_EQ(ads.name(), "local");

  const int layouts[] = {1, 2, 3, 4, 5, 6, 7, 8, 21, 22, 23, 24, 25, 26, 50, 204, 205, 207, 221, 250};
  int frames_with_an_ad = 0;
  for (int level : layouts) {
    if (level != 1) {
      _menu::hrana_levelka = level;
      platform::Camera::main()->node().get_component<_menu>()->spusti_nacitanu_scenu();
      g.frames(2);
      g.until_cat();
    }
    g.seconds(0.4);  // drawing is allowed
    for (const app::Stroke& s : app::load_solution(level, MNAU_DEFAULT_SOLUTIONS)) g.drag(s, 0.25f);
    for (int i = 0; i < 60 * 20 && !_game::well_done_vybehlo; ++i) {
      g.frames(1);
      frames_with_an_ad += ads.showing_fullscreen() || ads.banner_is_shown();
    }
    EXPECT_TRUE(_game::well_done_vybehlo) << "level " << level << " was not won";
    for (int i = 0; i < 60 * 4; ++i) {  // the result screen, where an interstitial would come
      g.frames(1);
      frames_with_an_ad += ads.showing_fullscreen() || ads.banner_is_shown();
    }
  }
  EXPECT_EQ(frames_with_an_ad, 0);
  EXPECT_FALSE(ads.showing_fullscreen());
}
