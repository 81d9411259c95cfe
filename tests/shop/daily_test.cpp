// The daily reward on the real game scene: the gift control of the main menu on a new
// day, the panel it opens, and the 40 coins counted in when the panel closes.
#include <gtest/gtest.h>

#include "platform/store/key_value_store.h"
#include "shop/nakup_menu_skript.h"
#include "shop_game.h"

using namespace mnau;
using namespace mnau::game;
using mnau::test::ShopGame;

namespace {

constexpr const char* kGift = "Canvas/main_menu/titulok/darcek_btn/krabica";

std::string coins_text(int n) { return "<sprite=4>" + std::to_string(n) + "<sprite=0>"; }

// The stored day marker says the game was last played on another day.
void last_played_yesterday(ShopGame& s) {
  auto& store = platform::key_value_store(s.g.engine());
  const int today = _menu::current_day();
  store.set_int("day_last_played", today == 1 ? 2 : today - 1);
  store.flush();
}

float panel_x(ShopGame& s) { return s.g.get("Canvas_nakup/daily_menu").anchored_position().x; }

nakup_menu_skript& daily(ShopGame& s) { return *s.g.get("Canvas_nakup").get_component<nakup_menu_skript>(); }

TEST(DailyReward, TheGiftShowsOnANewDayUntilTakenAndNotAgainThatDay) {
  test::TempDir data;
  {
    ShopGame s(data.path());
    EXPECT_FALSE(s.shown(kGift)) << "a first run finds no new day";
    last_played_yesterday(s);
    s.go_home();
    EXPECT_TRUE(s.shown(kGift));
    // A detour through a level: the gift still waits (the marker is today's by now).
    s.go_home();
    EXPECT_TRUE(s.shown(kGift));

    s.g.press(kGift);
    s.g.seconds(0.2);
    EXPECT_FLOAT_EQ(panel_x(s), 0);
    EXPECT_FLOAT_EQ(s.g.get("Canvas/main_menu/play_btn").anchored_position().y, -249)
        << "the game scene keeps its main menu";
    s.g.press("Canvas_nakup/daily_menu/zober_btn");
    s.g.seconds(0.2);
    EXPECT_FLOAT_EQ(panel_x(s), 2500);
    EXPECT_FALSE(s.shown(kGift)) << "taken";
    EXPECT_EQ(_menu::peniaze, 0) << "a reward is counted after a pause";
    s.g.seconds(0.85);
    EXPECT_EQ(_menu::peniaze, 40);
    EXPECT_TRUE(s.playing("positivewin"));
    s.g.seconds(1.3);
    EXPECT_EQ(s.text("Canvas/levelky/total_money"), coins_text(40));
    EXPECT_EQ(platform::key_value_store(s.g.engine()).get_int("peniaze"), 40);
    s.go_home();
    EXPECT_FALSE(s.shown(kGift));
  }
  ShopGame again(data.path());
  EXPECT_FALSE(again.shown(kGift)) << "the same day again";
  EXPECT_EQ(_menu::peniaze, 40);
}

TEST(DailyReward, TwoClosesHalfASecondApartAwardEightyInTwoCountUps) {
  ShopGame s;
  daily(s).daily_menu_prid();
  s.g.seconds(0.2);
  daily(s).daily_menu_odid();
  s.g.seconds(0.5);
  daily(s).daily_menu_odid();
  s.g.seconds(0.55);
  EXPECT_EQ(_menu::peniaze, 40) << "the first count-up has started";
  s.g.seconds(0.5);
  EXPECT_EQ(_menu::peniaze, 80) << "and the second";
  s.g.seconds(1.3);
  for (const char* label :
       {"Canvas/ciara_menu/total_money", "Canvas/levelky/total_money", "Canvas/macka_menu/total_money"})
    EXPECT_EQ(s.text(label), coins_text(80)) << label << " ends at the final balance";
  EXPECT_EQ(platform::key_value_store(s.g.engine()).get_int("peniaze"), 80);
}

}  // namespace
