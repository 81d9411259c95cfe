// Saved progress through the real game scene: the first start of the game on a fresh
// data folder, and a later start of the game on the same folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/menu.h"
#include "core/moje.h"
#include "headless_game.h"
#include "platform/services/app_services.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/label.h"
#include "progress/ulozene_polia.h"

using namespace mnau;
using namespace mnau::game;
using platform::KeyValueStore;

namespace {

test::HeadlessGame::Options on(const std::filesystem::path& data_dir, int level) {
  test::HeadlessGame::Options o;
  o.level = level;
  o.data_dir = data_dir;
  return o;
}

void set_today(test::HeadlessGame& g, platform::LocalDateTime t) {
  platform::AppServices::of(g.engine()).clock().set_fixed(t);
}

// Keys of the store apart from the settings that other parts of the game keep there.
std::vector<std::string> progress_keys(const KeyValueStore& s) {
  std::vector<std::string> keys = s.keys();
  std::erase_if(keys, [](const std::string& k) {
    return k == "rating" || k == "music_volume" || k == "sound_fx_volume";
  });
  return keys;
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t i = text.find(part); i != std::string::npos; i = text.find(part, i + 1)) ++n;
  return n;
}

TEST(ProgressInTheGame, FirstStartWritesTheProgressAndTheNextStartReadsIt) {
  test::TempDir dir;
  const auto file = dir.path() / platform::kStoreFileName;
  {
    test::HeadlessGame g(on(dir.path(), 1));
    set_today(g, {2026, 3, 5, 9, 30, 0, 0});
    g.frames(30);

    KeyValueStore disk(file);
    EXPECT_EQ(progress_keys(disk),
              (std::vector<std::string>{"day_last_played", "kupene_ciary", "kupene_macky", "levelka",
                                        "peniaze", "pole_hviezdy", "pole_score"}));
    EXPECT_EQ(disk.get_int("levelka"), 1);
    EXPECT_EQ(disk.get_int("peniaze", -1), 0);
    EXPECT_EQ(disk.get_string("kupene_ciary"), "1");
    EXPECT_EQ(disk.get_string("kupene_macky"), "1");
    EXPECT_EQ(disk.get_int("day_last_played"), 64);
    EXPECT_EQ(ulozene_polia::nacitaj_string_pole(disk, "pole_hviezdy"), std::vector<std::string>(700, "000"));
    EXPECT_EQ(ulozene_polia::nacitaj_int_pole(disk, "pole_score"), std::vector<int>(700, 0));

    // Progress made in this run, saved as the game saves it.
    _menu::levelka = 6;
    _menu::peniaze = 250;
    _menu::kupene_macky = "21";
    _menu::pole_hviezdy[4] = "110";
    _menu::pole_score[4] = 150;
    _menu::uloz_hru();
  }

  // The next day: start-up resets the statics, the scene start reads the save back.
  test::HeadlessGame g(on(dir.path(), 0));
  EXPECT_EQ(_menu::levelka, 1);
  set_today(g, {2026, 3, 6, 8, 0, 0, 0});
  _moje::ukaz_log_txt = true;
  g.frames(30);
  EXPECT_EQ(_menu::levelka, 6);
  EXPECT_EQ(_menu::peniaze, 250);
  EXPECT_EQ(_menu::kupene_ciary, "1");
  EXPECT_EQ(_menu::kupene_macky, "21");
  EXPECT_EQ(_menu::pole_hviezdy[4], "110");
  EXPECT_EQ(_menu::stars(), 2);
  EXPECT_EQ(_menu::score(), 150);
  EXPECT_EQ(KeyValueStore(file).get_int("day_last_played"), 65);

  // The scene may start more than once in these frames; only the first start of the
  // day sees the new day.
  auto* log = g.get("Canvas_singleton/log_txt").get_component<platform::Label>();
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(count(log->text(), "mazem daily quest - je tu novy den!"), 1) << log->text();
  _moje::ukaz_log_txt = false;
}

}  // namespace
