// The shops for line styles and cat skins on the real game scene, through the pointer:
// the main menu's shop buttons, unlocking by stars, buying with coins, selecting, the
// coin count-up and what the store holds afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "drawing/draw_line.h"
#include "platform/pathline/path_line.h"
#include "platform/render/particle_burst.h"
#include "platform/store/key_value_store.h"
#include "shop_game.h"

using namespace mnau;
using namespace mnau::game;
using mnau::test::Save;
using mnau::test::ShopGame;

namespace {

// All three labels show the one balance, so a payment in either shop has to move them together,
// including the labels of panels that are not open.
const char* const kCoinLabels[] = {"Canvas/ciara_menu/total_money", "Canvas/levelky/total_money",
                                   "Canvas/macka_menu/total_money"};

std::string coins_text(int n) { return "<sprite=4>" + std::to_string(n) + "<sprite=0>"; }

// The shop of druh ("ciara" or "macka") comes in through its button on the main menu.
void open_shop(ShopGame& s, const std::string& druh) {
  s.g.press("Canvas/buttons_menu/" + druh + "_btn");
  s.g.seconds(0.3);
  // An open panel rests at y 0 and a closed one at -6000. A failure here ends only this helper,
  // not the test that called it.
  ASSERT_FLOAT_EQ(s.g.get("Canvas/" + druh + "_menu").anchored_position().y, 0) << druh << " shop is not in";
}

// item_path("ciara", 7) gives "Canvas/ciara_menu/kontajner/ciara07". The zero is fixed, so n must
// stay a single digit.
std::string item_path(const std::string& druh, int n) {
  return "Canvas/" + druh + "_menu/kontajner/" + druh + "0" + std::to_string(n);
}

void tap_item(ShopGame& s, const std::string& druh, int n) { s.g.press(item_path(druh, n)); }
// Comes after tap_item: tapping a locked item is what brings the buy button up.
void tap_buy(ShopGame& s, const std::string& druh) { s.g.press("Canvas/" + druh + "_menu/" + druh + "_buy"); }

// Closes the cat shop after a change of skin and waits for the fresh main menu.
void leave_cat_shop_for_home(ShopGame& s) {
  // The changed skin makes the close button load a new scene, so the old cat is cleared before the
  // press and until_menu waits for the new one.
  _game::macka = nullptr;
  s.g.press("Canvas/macka_menu/zavri_btn");
  s.until_menu();
}

// Returns the live static itself, not a copy, so each call sees the current string. It holds one
// digit per owned item, with the selected item last.
std::string& owned(const std::string& druh) {
  return druh == "ciara" ? _menu::kupene_ciary : _menu::kupene_macky;
}

// One purchase attempt and its expected outcome. strip is compared only when bought is false;
// coins_after is compared either way.
struct BuyCase {
  const char* name;
  const char* druh;
  int item;
  Save save;
  bool bought;
  std::string strip;  // the notification on a refusal
  int coins_after;
};

class Buying : public ::testing::TestWithParam<BuyCase> {};

// Loads the save, taps a locked item and presses buy, then checks the outcome in memory, on the
// item and on the coin label. Purchases and refusals share the path up to the branch on c.bought.
TEST_P(Buying, UnlocksOrRefusesByStarsAndCoins) {
  const BuyCase& c = GetParam();
  ShopGame s;
  s.load(c.save);
  open_shop(s, c.druh);
  const std::string item = item_path(c.druh, c.item);
  EXPECT_TRUE(s.shown(item + "/zamok"));
  tap_item(s, c.druh, c.item);
  EXPECT_TRUE(s.shown(std::string("Canvas/") + c.druh + "_menu/" + c.druh + "_buy"));
  tap_buy(s, c.druh);
  EXPECT_FALSE(s.shown(std::string("Canvas/") + c.druh + "_menu/" + c.druh + "_buy"))
      << "the refresh hides it";
  if (c.bought) {
    // druh is a const char*, so one side is made a std::string; otherwise the comparison would be
    // between pointers instead of texts.
    const std::string& before = c.druh == std::string("ciara") ? c.save.kupene_ciary : c.save.kupene_macky;
    // Owning "1" and buying item 9 gives "19": appending the digit both adds the item and selects
    // it.
    EXPECT_EQ(owned(c.druh), before + static_cast<char>('0' + c.item)) << "bought and selected";
    EXPECT_FALSE(s.shown(item + "/zamok"));
    EXPECT_TRUE(s.shown(item + "/obrys"));
    EXPECT_TRUE(s.playing("positivewin"));
    EXPECT_TRUE(s.g.get(std::string("Canvas/") + c.druh + "_menu/particles01")
                    .get_component<platform::ParticleBurst>()
                    ->is_alive());
  } else {
    EXPECT_EQ(s.text("Canvas_nakup/infoska/txt"), c.strip);
    EXPECT_EQ(owned(c.druh), c.druh == std::string("ciara") ? c.save.kupene_ciary : c.save.kupene_macky);
    EXPECT_TRUE(s.shown(item + "/zamok"));
    EXPECT_FALSE(s.playing("positivewin"));
  }
  EXPECT_EQ(_menu::stars(), c.save.stars) << "stars are never spent";
  // The balance changes at once but the label counts for 1.2 s, so its final text can be read only
  // after that.
  s.g.seconds(1.3);
  EXPECT_EQ(_menu::peniaze, c.coins_after);
  EXPECT_EQ(s.text(std::string("Canvas/") + c.druh + "_menu/total_money"), coins_text(c.coins_after));
}

INSTANTIATE_TEST_SUITE_P(
    Shops, Buying,
    ::testing::Values(
        BuyCase{"line_2_with_39_stars", "ciara", 2, {.stars = 39}, false, "you need 1 more cookies !", 0},
        BuyCase{"line_2_with_40_stars", "ciara", 2, {.stars = 40}, true, "", 0},
        BuyCase{"line_4_with_250_stars", "ciara", 4, {.stars = 250}, false, "you need 50 more cookies !", 0},
        BuyCase{"cat_3_with_200_stars", "macka", 3, {.stars = 200}, true, "", 0},
        BuyCase{"cat_5_with_49_coins", "macka", 5, {.peniaze = 49}, false, "not enough coins", 49},
        BuyCase{"cat_5_with_100_coins", "macka", 5, {.peniaze = 100}, true, "", 0},
        BuyCase{"line_9_with_50_coins", "ciara", 9, {.peniaze = 50}, true, "", 0},
        BuyCase{"line_9_with_49_coins",
                "ciara",
                9,
                {.peniaze = 49, .kupene_ciary = "13"},
                false,
                "not enough coins",
                49}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Shop, APaymentCountsEveryCoinLabelDownAtOnceWithoutSoundOrParticles) {
  ShopGame s;
  s.load({.peniaze = 100});
  open_shop(s, "macka");
  tap_item(s, "macka", 5);
  tap_buy(s, "macka");
  EXPECT_EQ(_menu::peniaze, 0) << "a payment is taken at once";
  // Every label shows the same number, falling from 100 towards 0 until 1.2 s have passed.
  auto shown = [&](const char* label) {
    // Skips the ten characters of the leading sprite tag; stoi then stops at the next "<", so
    // "<sprite=4>57<sprite=0>" reads as 57.
    return std::stoi(s.text(label).substr(std::string("<sprite=4>").size()));
  };
  int last = 100;
  s.g.seconds(0.1);
  // The samples fall at about 0.1, 0.3, 0.5, 0.7, 0.9 and 1.1 s, all inside the 1.2 s count. A
  // seventh would find 0 and break the "still counting" check.
  for (int step = 0; step < 6; ++step) {
    const int now = shown(kCoinLabels[0]);
    for (const char* label : kCoinLabels) EXPECT_EQ(shown(label), now) << label;
    EXPECT_LT(now, last) << "at step " << step;
    EXPECT_GT(now, 0) << "still counting at step " << step;
    last = now;
    s.g.seconds(0.2);
  }
  EXPECT_FALSE(s.playing("positivewin")) << "a payment is silent";
  s.g.seconds(0.1);
  for (const char* label : kCoinLabels) EXPECT_EQ(s.text(label), coins_text(0)) << label;
  EXPECT_FALSE(s.g.get("Canvas/ciara_menu/total_money/particles_peniaze")
                   .get_component<platform::ParticleBurst>()
                   ->is_alive());
  EXPECT_FALSE(s.g.get("Canvas/levelky/total_money/particles_peniaze")
                   .get_component<platform::ParticleBurst>()
                   ->is_alive());
}

TEST(Shop, TheBuyButtonReadsUnlockForStarItemsAndBuyForCoinItems) {
  ShopGame s;
  // The default save owns only item 1, so items 2 to 9 are all locked and each tap offers the
  // button.
  s.load({});
  for (const char* druh : {"ciara", "macka"}) {
    open_shop(s, druh);
    for (int n = 2; n <= 9; ++n) {
      tap_item(s, druh, n);
      // Items 2 to 4 are unlocked by stars and 5 to 9 are bought with coins, in both shops.
      EXPECT_EQ(s.text(std::string("Canvas/") + druh + "_menu/" + druh + "_buy/textik2"),
                n <= 4 ? "UNLOCK" : "BUY")
          << druh << n;
      EXPECT_TRUE(s.shown(item_path(druh, n) + "/obrys")) << "the outline follows the tap";
    }
    s.g.press(std::string("Canvas/") + druh + "_menu/zavri_btn");
    s.g.seconds(0.6);
  }
  EXPECT_EQ(s.text("Canvas/ciara_menu/kontajner/ciara03/zamok/buy_text"), "<sprite=7>100");
  EXPECT_EQ(s.text("Canvas/macka_menu/kontajner/macka04/zamok/buy_text"), "<sprite=7>400");
}

TEST(Shop, SelectingAnOwnedItemMovesItLastAndTheSelectedOneSavesUnchanged) {
  ShopGame s;
  s.load({.kupene_ciary = "132"});
  open_shop(s, "ciara");
  EXPECT_TRUE(s.shown(item_path("ciara", 2) + "/obrys"));
  EXPECT_FALSE(s.shown(item_path("ciara", 3) + "/zamok"));
  EXPECT_TRUE(s.shown(item_path("ciara", 4) + "/zamok"));
  tap_item(s, "ciara", 3);
  // Selecting 3 takes it out of "132" and puts it at the end, giving "123".
  EXPECT_EQ(_menu::kupene_ciary, "123");
  EXPECT_EQ(_menu::typ_ciary(), 3);
  EXPECT_FALSE(s.shown("Canvas/ciara_menu/ciara_buy"));
  // The selected one again: the same string, written again.
  auto& store = platform::key_value_store(s.g.engine());
  // Only the store is spoiled; the static still holds "123". The store can read "123" again only
  // if the tap writes even when nothing changed.
  store.set_string("kupene_ciary", "stale");
  tap_item(s, "ciara", 3);
  EXPECT_EQ(_menu::kupene_ciary, "123");
  EXPECT_EQ(store.get_string("kupene_ciary"), "123");
}

TEST(Shop, LeavingTheCatShopGoesHomeOnlyWhenTheSkinChanged) {
  ShopGame s;
  s.load({.kupene_macky = "123"});
  // Other skins picked, then the one it came in with: the same scene stays.
  open_shop(s, "macka");
  // The string goes from "123" to "231", "312" and back to "123", so the shop closes with the skin
  // it was opened with.
  tap_item(s, "macka", 1);
  tap_item(s, "macka", 2);
  tap_item(s, "macka", 3);
  // This reference tests false once the node is gone, which tells a reloaded scene from one that
  // stayed.
  platform::Ref<platform::Node> camera = &platform::Camera::main()->node();
  s.g.press("Canvas/macka_menu/zavri_btn");
  s.g.seconds(0.6);
  EXPECT_TRUE(camera) << "same skin: no new scene";
  EXPECT_FLOAT_EQ(s.g.get("Canvas/macka_menu").anchored_position().y, -6000);
  // Another skin: home, and the menu's cat wears it.
  open_shop(s, "macka");
  tap_item(s, "macka", 2);
  leave_cat_shop_for_home(s);
  EXPECT_FALSE(camera) << "a new skin reloads the scene";
  EXPECT_EQ(_menu::hrana_levelka, 0);
  EXPECT_EQ(_game::on_main_camera()->macka_vzor->name(), "macka_vzor02");
  EXPECT_FLOAT_EQ(s.g.get("Canvas/main_menu/titulok").anchored_position().y, 0) << "the main menu is shown";
}

TEST(Shop, ShopButtonsAppearByLevelAndTheRowCentresOnTheLineShopAlone) {
  struct Case {
    int levelka;
    bool ciara, macka;
    float row_x;
  };
  ShopGame s;
  // The line shop needs level 3 and the cat shop level 6. With the line shop alone the row moves
  // by 85 to centre its single button; with both or neither it stays at 0.
  for (Case c : {Case{2, false, false, 0}, Case{3, true, false, 85}, Case{6, true, true, 0}}) {
    s.load({.levelka = c.levelka});
    EXPECT_EQ(s.shown("Canvas/buttons_menu/ciara_btn"), c.ciara) << c.levelka;
    EXPECT_EQ(s.shown("Canvas/buttons_menu/macka_btn"), c.macka) << c.levelka;
    EXPECT_FLOAT_EQ(s.g.get("Canvas/buttons_menu").anchored_position().x, c.row_x) << c.levelka;
  }
}

TEST(Shop, TheDeveloperPanelGrantsAThousandCoinsSavedAtOnce) {
  ShopGame s;
  s.menu().cheat_menu_prid();
  s.g.seconds(1);
  s.g.press("Canvas/cheat_menu/peniaze_btn");
  EXPECT_EQ(_menu::peniaze, 1000);
  // Read from the store with no time run after the press, so the save cannot be waiting for the
  // count-up to end.
  EXPECT_EQ(platform::key_value_store(s.g.engine()).get_int("peniaze"), 1000);
}

TEST(Shop, TheStoreHoldsThePurchasesAfterAKillRightAfterTheBuyPress) {
  test::TempDir data;
  int ready[2];
  // The child reports through this pipe that both purchases are done, so the kill cannot come too
  // early.
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The player: buys cat skin 5 and line style 2, then the process is killed.
    close(ready[0]);
    // Nothing may escape from the child, or it would carry on as a second copy of the test runner.
    try {
      ShopGame s(data.path());
      s.load({.stars = 40, .peniaze = 130});
      open_shop(s, "ciara");
      tap_item(s, "ciara", 2);
      tap_buy(s, "ciara");
      s.g.press("Canvas/ciara_menu/zavri_btn");
      s.g.seconds(0.6);
      open_shop(s, "macka");
      tap_item(s, "macka", 5);
      tap_buy(s, "macka");
      (void)!write(ready[1], "k", 1);
      // Keeps the game running until the signal arrives, so no orderly shutdown gets a chance to
      // write the save.
      for (;;) s.g.frames(1);
    } catch (...) {
    }
    // Reached only after an exception. It skips the exit handlers inherited from the parent, and a
    // normal exit makes the parent's WIFSIGNALED check fail.
    _exit(2);
  }
  // With the parent's write end closed, a child that dies early makes the read return 0 instead of
  // blocking for good.
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  platform::KeyValueStore disk(data.path() / platform::kStoreFileName);
  EXPECT_EQ(disk.get_string("kupene_ciary"), "12");
  EXPECT_EQ(disk.get_string("kupene_macky"), "15");
  EXPECT_EQ(disk.get_int("peniaze"), 30);
}

}  // namespace

namespace {

// Every style and skin the shops sell is what a level then draws with and plays with.
TEST(Shop, EveryLineStyleAndCatSkinIsTheOneALevelUses) {
  ShopGame s;
  for (int n = 1; n <= 9; ++n) {
    // Item 1 is owned from the start, so n = 1 gives "1" and not "11", while n = 5 gives "15" with
    // 5 selected.
    const std::string digits = n == 1 ? "1" : "1" + std::to_string(n);
    s.load({.kupene_ciary = digits, .kupene_macky = digits});
    s.play_level(1);
    // The drag below draws a line only once the level accepts drawing, which comes shortly after
    // its cat stands.
    s.g.seconds(0.4);
    const std::string nn = "0" + std::to_string(n);
    EXPECT_EQ(_game::on_main_camera()->macka_vzor->name(), "macka_vzor" + nn);
    s.g.drag({{-3.8f, 1.15f}, {-2.8f, 1.0f}, {0.0f, -1.0f}});
    platform::Node* line = DrawLine::find()->node().find("ciara");
    ASSERT_NE(line, nullptr) << "style " << n;
    EXPECT_EQ(line->get_component<platform::PathLine>()->style_texture(), "art/drawing/ciara" + nn + ".svg");
  }
}

}  // namespace

namespace {

// A shop waiting below the screen is hidden (no frame lays out or hit-tests its items)
// and comes back whole.
TEST(Shop, AShopOutOfViewIsHiddenAndComesBackWhenOpenedAgain) {
  ShopGame s;
  // Both items are owned and 1 is selected, so the later tap on 2 is a real change that moves the
  // outline.
  s.load({.kupene_ciary = "21", .kupene_macky = "21"});
  for (const char* druh : {"ciara", "macka"}) {
    const std::string panel = std::string("Canvas/") + druh + "_menu";
    EXPECT_FALSE(s.shown(panel)) << druh << " shop is hidden from the start";
    open_shop(s, druh);
    s.g.press(panel + "/zavri_btn");
    // At 0.2 s the panel is still sliding out and must stay visible; by 0.6 s it is out and
    // hidden.
    s.g.seconds(0.2);
    EXPECT_TRUE(s.shown(panel)) << druh << " shop is seen on its way out";
    s.g.seconds(0.4);
    EXPECT_FALSE(s.shown(panel)) << druh << " shop is hidden once out";
    open_shop(s, druh);
    tap_item(s, druh, 2);
    EXPECT_TRUE(s.shown(item_path(druh, 2) + "/obrys")) << druh << " items take taps again";
    s.g.press(panel + "/zavri_btn");
    s.g.seconds(0.6);
  }
  // The line style picked in the first round still holds after the whole round through the cat
  // shop.
  EXPECT_EQ(_menu::typ_ciary(), 2);
}

TEST(Shop, TheFailedPanelsShopButtonsOpenTheShopsOverTheLostLevel) {
  ShopGame s;
  s.load({.kupene_ciary = "21", .kupene_macky = "21"});
  s.play_level(2);
  s.g.seconds(0.5);  // drawing is on
  // The loss is forced directly, so the test does not depend on how the level plays out.
  _game::on_main_camera()->failed_prid();
  s.g.seconds(1);
  s.g.press("Canvas/failed/buttons/ciara_btn");
  s.g.seconds(0.3);
  EXPECT_FLOAT_EQ(s.g.get("Canvas/ciara_menu").anchored_position().y, 0);
  tap_item(s, "ciara", 2);
  s.g.press("Canvas/ciara_menu/zavri_btn");
  s.g.seconds(0.6);
  EXPECT_EQ(_menu::typ_ciary(), 2);
  // Opening and closing a shop over the failed panel must not switch drawing back on.
  EXPECT_TRUE(_game::kreslenie_pozastavene) << "the lost level stays lost";
  // Taken before the cat shop opens, so it can show that leaving with skin 2 replaced the scene.
  platform::Ref<platform::Node> camera = &platform::Camera::main()->node();
  s.g.press("Canvas/failed/buttons/macka_btn");
  s.g.seconds(0.3);
  tap_item(s, "macka", 2);
  leave_cat_shop_for_home(s);
  EXPECT_FALSE(camera) << "a new skin goes home";
  EXPECT_EQ(_menu::hrana_levelka, 0);
}

}  // namespace

namespace {

// A save whose owned-items string came back empty still has item 1, selected: it shows
// no lock, and tapping it selects it rather than offering it for sale.
TEST(Shop, AnEmptyOwnedStringStillOwnsItemOne) {
  ShopGame s;
  s.load({.kupene_ciary = ""});
  open_shop(s, "ciara");
  EXPECT_FALSE(s.shown(item_path("ciara", 1) + "/zamok"));
  EXPECT_TRUE(s.shown(item_path("ciara", 1) + "/obrys"));
  // The tap takes the route of an owned item: no buy button comes up, and the string then reads
  // "1".
  tap_item(s, "ciara", 1);
  EXPECT_FALSE(s.shown("Canvas/ciara_menu/ciara_buy"));
  EXPECT_EQ(_menu::kupene_ciary, "1");
}

}  // namespace
