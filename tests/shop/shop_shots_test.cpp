// Pictures of both shops with locked, owned and selected items, a refusal, the daily
// panel, and a level played with line style 5 and cat skin 5. They go to shop_shots/
// in the test program's build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "drawing/draw_line.h"
#include "platform/pathline/path_line.h"
#include "platform/render/renderer.h"
#include "platform/store/key_value_store.h"
#include "shop_game.h"

using namespace mnau;
using namespace mnau::game;
using mnau::test::ShopGame;

namespace {

// The picture is only requested here and the one frame run afterwards produces it, so the scene
// must already stand as it should be seen. The ASSERT leaves this helper alone: after a missing
// file the calling test goes on to its next picture.
void shot(ShopGame& s, const std::string& what) {
  std::filesystem::path file = std::filesystem::path(MNAU_SHOP_SHOTS) / (what + ".png");
  s.g.host().renderer()->request_screenshot(file);
  s.g.frames(1);
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_GT(std::filesystem::file_size(file), 20000u) << file;
  std::printf("%s\n", file.c_str());
}

TEST(ShopShots, BothShopsARefusalAndTheDailyPanel) {
  ShopGame s({}, true);
  // The last digit of an owned string is the selected item, so line style 2 and cat skin 5 are
  // selected, while ciara07, ciara04 and macka03 are still locked.
  s.load({.stars = 120, .peniaze = 170, .kupene_ciary = "1352", .kupene_macky = "1265"});
  s.g.press("Canvas/buttons_menu/ciara_btn");
  s.g.seconds(0.3);
  s.g.press("Canvas/ciara_menu/kontajner/ciara07");
  s.g.seconds(0.3);
  shot(s, "line-shop");
  s.g.press("Canvas/ciara_menu/kontajner/ciara04");
  // Line style 4 takes 300 stars, and 300 - 120 leaves the 180 in the notification.
  s.g.press("Canvas/ciara_menu/ciara_buy");
  s.g.seconds(0.6);
  EXPECT_EQ(s.text("Canvas_nakup/infoska/txt"), "you need 180 more cookies !");
  shot(s, "line-shop-refusal");
  s.g.press("Canvas/ciara_menu/zavri_btn");
  s.g.seconds(0.6);
  s.g.press("Canvas/buttons_menu/macka_btn");
  s.g.seconds(0.3);
  s.g.press("Canvas/macka_menu/kontajner/macka03");
  s.g.seconds(0.3);
  shot(s, "cat-shop");
  s.menu().ciara_menu_odid();
  s.menu().macka_menu_odid();
  s.g.seconds(0.6);
  auto& store = platform::key_value_store(s.g.engine());
  // Any day other than today counts as a new one. Day 1 has no smaller neighbour, so 2 stands in
  // for it. This must be set before go_home, because the fresh scene reads it.
  store.set_int("day_last_played", _menu::current_day() == 1 ? 2 : _menu::current_day() - 1);
  s.go_home();
  shot(s, "menu-with-gift");
  s.g.press("Canvas/main_menu/titulok/darcek_btn/krabica");
  s.g.seconds(0.5);
  shot(s, "daily-panel");
}

TEST(ShopShots, ALevelDrawnWithLineStyleFiveAndPlayedWithCatSkinFive) {
  ShopGame s({}, true);
  // Cat skin 5 costs 100 coins, so the 150 must still hold at least 100 after the line style is
  // paid for.
  s.load({.peniaze = 150});
  s.g.press("Canvas/buttons_menu/ciara_btn");
  s.g.seconds(0.3);
  s.g.press("Canvas/ciara_menu/kontajner/ciara05");
  s.g.press("Canvas/ciara_menu/ciara_buy");
  s.g.press("Canvas/ciara_menu/zavri_btn");
  s.g.seconds(0.6);
  s.g.press("Canvas/buttons_menu/macka_btn");
  s.g.seconds(0.3);
  s.g.press("Canvas/macka_menu/kontajner/macka05");
  s.g.press("Canvas/macka_menu/macka_buy");
  ASSERT_EQ(_menu::kupene_ciary, "15");
  ASSERT_EQ(_menu::kupene_macky, "15");
  // Closing the shop with a new skin loads a fresh scene. The old cat is cleared first, as go_home
  // does, so that until_menu waits for the new one.
  _game::macka = nullptr;
  s.g.press("Canvas/macka_menu/zavri_btn");
  s.until_menu();
  EXPECT_EQ(_game::on_main_camera()->macka_vzor->name(), "macka_vzor05")
      << "the menu's cat wears the new skin";

  s.play_level(1);
  s.g.seconds(0.5);
  EXPECT_EQ(_game::on_main_camera()->macka_vzor->name(), "macka_vzor05");
  s.g.drag({{-3.8f, 1.15f}, {-2.8f, 1.0f}, {4.2f, -3.45f}});
  s.g.seconds(0.8);
  // The drawn line hangs under the DrawLine node as a child named "ciara". It has to be looked up
  // after the drag, and checked before its texture is read.
  platform::Node* line = DrawLine::find()->node().find("ciara");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->get_component<platform::PathLine>()->style_texture(), "art/drawing/ciara05.svg");
  shot(s, "level-style5-skin5");
}

}  // namespace
