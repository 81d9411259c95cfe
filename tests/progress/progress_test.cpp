// Saved progress against a real store file: what a first run writes, what a later start
// reads, the new-day marker, damaged saves, totals and the developer controls.
#include <gtest/gtest.h>

#include <memory>

#include "app/composition.h"
#include "core/menu.h"
#include "headless_game.h"
#include "log_lines.h"
#include "platform/engine/engine.h"
#include "platform/services/app_services.h"
#include "platform/store/key_value_store.h"
#include "progress/ulozene_polia.h"

using namespace mnau;
using namespace mnau::game;
using platform::KeyValueStore;
using platform::LocalDateTime;

namespace {

// Compared whole with keys(), so the order matters and an extra key such as rating fails the check
// just as a missing one does.
const std::vector<std::string> kProgressKeys = {"day_last_played", "kupene_ciary", "kupene_macky", "levelka",
                                                "peniaze",         "pole_hviezdy", "pole_score"};

// The texts of 700 fresh levels, spelled out byte by byte: a 2801-byte block 01 00 00 ...
// and a 701-byte block 03 03 03 ... followed by the stars.
std::string fresh_scores_text() { return "AQAA" + std::string(3728, 'A') + "AAA="; }
// Built by hand and not with zakoduj_string_pole, so a change to the stored format shows up even
// if writer and reader change together.
std::string fresh_stars_text() {
  std::string t;
  // 233 groups of four characters give 699 bytes and the padded group below gives two more, which
  // makes the 701. The bar ends that block; the stars follow as plain text, three marks a level.
  for (int i = 0; i < 233; ++i) t += "AwMD";
  t += "AwM=|";
  for (int i = 0; i < 700; ++i) t += "000";
  return t;
}

// Progress lives in the statics of _menu, which outlast a single test, so the state is reset both
// before and after each one. Tests change the statics or the store, call prve_nacitanie or
// uloz_hru, then compare memory with the file.
class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_game_state();
    start_game();
  }
  void TearDown() override { reset_game_state(); }

  // A start of the application: a new engine on the same data folder, the clock on day 64.
  void start_game(LocalDateTime today = {2026, 3, 5, 10, 0, 0, 0}) {
    // The old engine has to go first: make_unique finishes before the assignment destroys the
    // previous object, so without this line two engines would hold the same data folder for a
    // moment.
    engine_.reset();
    engine_ =
        std::make_unique<platform::Engine>(platform::EngineConfig{.data_dir = dir_.path(), .headless = true});
    // The clock belongs to the engine, so each new engine needs its date set again before the menu
    // code asks for the day.
    set_today(today);
  }
  void set_today(LocalDateTime t) { platform::AppServices::of(*engine_).clock().set_fixed(t); }
  // Looked up on every call because start_game replaces the engine; a reference kept across a
  // restart would dangle.
  KeyValueStore& store() { return platform::key_value_store(*engine_); }
  // The file as another process would read it now.
  std::unique_ptr<KeyValueStore> on_disk() {
    // A separate store object on the same file, so a check does not merely see values the engine's
    // store holds in memory. Tests open a new one after each later write.
    return std::make_unique<KeyValueStore>(dir_.path() / platform::kStoreFileName);
  }

  // Declared before engine_ and therefore destroyed after it, so the folder object outlives the
  // engine working in it.
  test::TempDir dir_;
  std::unique_ptr<platform::Engine> engine_;
  // Only the instance methods need this object; the progress itself is static, so it is not
  // rebuilt when the engine restarts.
  _menu menu_;
};

TEST_F(Progress, FirstRunSavesTheNewPlayersProgressAndReadsItBack) {
  test::LogLines log;
  menu_.prve_nacitanie();

  auto disk = on_disk();
  EXPECT_EQ(disk->keys(), kProgressKeys);
  EXPECT_EQ(disk->get_int("levelka", -1), 1);
  // The default of -1 keeps a missing key from passing as the expected 0.
  EXPECT_EQ(disk->get_int("peniaze", -1), 0);
  EXPECT_EQ(disk->get_string("kupene_ciary"), "1");
  EXPECT_EQ(disk->get_string("kupene_macky"), "1");
  EXPECT_EQ(disk->get_int("day_last_played"), 64);
  EXPECT_EQ(disk->get_string("pole_score"), fresh_scores_text());
  EXPECT_EQ(disk->get_string("pole_hviezdy"), fresh_stars_text());

  EXPECT_EQ(_menu::levelka, 1);
  EXPECT_EQ(_menu::peniaze, 0);
  EXPECT_EQ(_menu::kupene_ciary, "1");
  EXPECT_EQ(_menu::kupene_macky, "1");
  EXPECT_EQ(_menu::pole_hviezdy, std::vector<std::string>(700, "000"));
  EXPECT_EQ(_menu::pole_score, std::vector<int>(700, 0));
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(Progress, ALaterStartReadsTheSaveAndDropsUnsavedChanges) {
  _menu::levelka = 37;
  _menu::peniaze = 120;
  _menu::kupene_ciary = "12";
  _menu::kupene_macky = "132";
  _menu::pole_hviezdy[0] = "110";
  _menu::pole_hviezdy[699] = "111";
  _menu::pole_score[0] = 120;
  _menu::pole_score[699] = 200;
  _menu::uloz_hru();
  EXPECT_FALSE(store().has_pending_writes()) << "a save is flushed at once";

  // Clears the statics, so the values checked below can only come from the file and not from what
  // the test assigned above.
  reset_game_state();
  start_game();
  menu_.prve_nacitanie();
  EXPECT_EQ(_menu::levelka, 37);
  EXPECT_EQ(_menu::peniaze, 120);
  EXPECT_EQ(_menu::kupene_ciary, "12");
  EXPECT_EQ(_menu::kupene_macky, "132");
  EXPECT_EQ(_menu::pole_hviezdy[0], "110");
  EXPECT_EQ(_menu::pole_hviezdy[699], "111");
  EXPECT_EQ(_menu::pole_score[699], 200);
  // "110" counts 2 and "111" counts 3, the other levels nothing; the scores add up as 120 + 200 =
  // 320.
  EXPECT_EQ(_menu::stars(), 5);
  EXPECT_EQ(_menu::score(), 320);

  // Coins changed without a save are gone at the next scene start.
  _menu::peniaze = 999;
  menu_.prve_nacitanie();
  EXPECT_EQ(_menu::peniaze, 120);
  EXPECT_FALSE(store().has_pending_writes());
}

TEST_F(Progress, TheDayMarkerIsRewrittenOnTheFirstStartOfANewDayOnly) {
  struct Case {
    const char* what;
    bool has_day;
    LocalDateTime next_start;
    int day_after;  // -1: still no marker
  };
  // The marker is the day of the year without the year: March 5 is 31 + 28 + 5 = 64 in 2026 and in
  // 2027 alike, so a start exactly a year later expects the same 64. A save with no marker is not
  // given one by a start.
  const Case cases[] = {
      {"next day", true, {2026, 3, 6, 0, 0, 1, 0}, 65},
      {"same day", true, {2026, 3, 5, 23, 59, 59, 999}, 64},
      {"same day a year later", true, {2027, 3, 5, 8, 0, 0, 0}, 64},
      {"no marker in the save", false, {2026, 3, 6, 8, 0, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store().delete_all();
    store().flush();
    reset_game_state();
    _menu::peniaze = 40;
    _menu::uloz_hru();
    if (!c.has_day) {
      store().delete_key("day_last_played");
      store().flush();
    }
    std::string scores_before = store().get_string("pole_score");

    start_game(c.next_start);
    // The static still holds 40 from the save above; zeroing it proves that the 40 checked below
    // was read from the store.
    _menu::peniaze = 0;
    menu_.prve_nacitanie();
    auto disk = on_disk();
    EXPECT_EQ(disk->has_key("day_last_played"), c.day_after >= 0);
    if (c.day_after >= 0) {
      EXPECT_EQ(disk->get_int("day_last_played"), c.day_after);
    }
    // Nothing else changes on a new day.
    EXPECT_EQ(disk->get_int("peniaze"), 40);
    EXPECT_EQ(disk->get_string("pole_score"), scores_before);
    EXPECT_EQ(_menu::peniaze, 40);

    // A second scene start the same day has nothing to write.
    menu_.prve_nacitanie();
    EXPECT_FALSE(store().has_pending_writes());
    // With no marker on disk get_int returns its default of -1, which is also day_after for that
    // case, so one check covers both outcomes.
    EXPECT_EQ(on_disk()->get_int("day_last_played", -1), c.day_after);
  }
}

TEST_F(Progress, ShortOrDamagedArraysAreFilledUpAndTheStoreKeepsItsTextUntilTheNextSave) {
  // An empty optional leaves the key out of the store. The kept vectors are the leading levels
  // that survive the read; every level after them must hold "000" or 0.
  struct Case {
    const char* what;
    std::optional<std::string> stars_text, scores_text;
    std::vector<std::string> stars_kept;
    std::vector<int> scores_kept;
    std::vector<std::string> errors;
  };
  // An absent array logs nothing, while an unreadable one logs its key. The errors are compared in
  // order, stars before scores.
  const Case cases[] = {
      {"damaged scores, missing stars",
       std::nullopt,
       "AQU=",
       {},
       {},
       {"Corrupt preference file for pole_score"}},
      {"a few levels of each",
       "AwMD|110111",
       ulozene_polia::zakoduj_int_pole({120, 0, 200}),
       {"110", "111"},
       {120, 0, 200},
       {}},
      {"not Base64",
       "A*MD|110111",
       "AQ@A",
       {},
       {},
       {"Corrupt preference file for pole_hviezdy", "Corrupt preference file for pole_score"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store().delete_all();
    // With levelka present the start treats this as an existing save and leaves missing keys
    // missing. Without it, the start would write them, and the checks on the untouched file would
    // fail.
    store().set_int("levelka", 5);
    if (c.stars_text) store().set_string("pole_hviezdy", *c.stars_text);
    if (c.scores_text) store().set_string("pole_score", *c.scores_text);
    store().flush();

    test::LogLines log;
    menu_.prve_nacitanie();
    EXPECT_EQ(log.errors(), c.errors);
    ASSERT_EQ(_menu::pole_hviezdy.size(), 700u);
    ASSERT_EQ(_menu::pole_score.size(), 700u);
    for (size_t i = 0; i < 700; ++i) {
      EXPECT_EQ(_menu::pole_hviezdy[i], i < c.stars_kept.size() ? c.stars_kept[i] : "000") << i;
      EXPECT_EQ(_menu::pole_score[i], i < c.scores_kept.size() ? c.scores_kept[i] : 0) << i;
    }
    // The keys missing from this save read as their empty values.
    EXPECT_EQ(_menu::levelka, 5);
    EXPECT_EQ(_menu::peniaze, 0);
    EXPECT_EQ(_menu::kupene_ciary, "");
    EXPECT_FALSE(store().has_pending_writes());
    auto disk = on_disk();
    EXPECT_EQ(disk->has_key("pole_hviezdy"), c.stars_text.has_value());
    if (c.stars_text) {
      EXPECT_EQ(disk->get_string("pole_hviezdy"), *c.stars_text);
    }
    EXPECT_EQ(disk->get_string("pole_score"), c.scores_text.value_or(""));

    // Level 651 lies far past the few levels stored, so reading it back shows that the filled-up
    // array of 700 is what gets saved, replacing the short or damaged text.
    _menu::pole_score[650] = 30;
    _menu::uloz_hru();
    std::vector<int> saved = ulozene_polia::nacitaj_int_pole(*on_disk(), "pole_score");
    ASSERT_EQ(saved.size(), 700u);
    EXPECT_EQ(saved[650], 30);
    EXPECT_EQ(ulozene_polia::nacitaj_string_pole(*on_disk(), "pole_hviezdy").size(), 700u);
  }
}

TEST_F(Progress, ABadLevelkaGoesOnAfterTheHighestLevelTheArraysShowWon) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> stars;  // level, star string
    std::vector<std::pair<int, int>> scores;         // level, best score
    int levelka;
  };
  // The result is the highest won level plus one, where either a star or a score counts as a win:
  // levels 40 and 9 give 41. It stops at 600, so winning 600 gives 600, and entries for 650 and
  // 690 are ignored, leaving 3 + 1 = 4.
  const Case cases[] = {
      {"nothing won", {}, {}, 1},
      {"a star only", {{7, "100"}}, {}, 8},
      {"a score only", {}, {{12, 30}}, 13},
      {"the higher of both", {{40, "110"}}, {{9, 200}}, 41},
      {"the last level won", {{600, "111"}}, {{600, 200}}, 600},
      {"levels past the last do not count", {{3, "100"}, {650, "111"}}, {{690, 10}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_game_state();
    // Levels count from 1 and the arrays from 0, so level 7 is element 6.
    for (auto& [level, s] : c.stars) _menu::pole_hviezdy[level - 1] = s;
    for (auto& [level, s] : c.scores) _menu::pole_score[level - 1] = s;
    _menu::uloz_hru();
    // Done after uloz_hru, which writes a valid number here and would replace the bad text.
    store().set_string("levelka", "x");
    store().flush();
    // Empties the arrays in memory, so the level has to be worked out from the arrays read back
    // from the store.
    reset_game_state();
    test::LogLines log;
    menu_.prve_nacitanie();
    EXPECT_EQ(_menu::levelka, c.levelka);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Corrupt preference file for levelka"});
  }
}

TEST_F(Progress, AFirstStartWritesOnlyTheKeysThatAreMissing) {
  _menu::pole_hviezdy[1] = "110";
  _menu::pole_score[1] = 120;
  _menu::peniaze = 30;
  _menu::uloz_hru();
  const std::string stars = store().get_string("pole_hviezdy");
  const std::string scores = store().get_string("pole_score");
  // Losing levelka is what makes the next start fill in missing keys. The arrays remain, with
  // level 2 won, so the new levelka is 3 and not the 1 of a new player.
  store().delete_key("levelka");
  store().delete_key("kupene_macky");
  store().flush();

  reset_game_state();
  start_game();
  menu_.prve_nacitanie();
  auto disk = on_disk();
  EXPECT_EQ(disk->keys(), kProgressKeys);
  EXPECT_EQ(disk->get_string("pole_hviezdy"), stars);
  EXPECT_EQ(disk->get_string("pole_score"), scores);
  EXPECT_EQ(disk->get_int("peniaze"), 30);
  EXPECT_EQ(disk->get_int("levelka"), 3);
  EXPECT_EQ(disk->get_string("kupene_macky"), "1");
  EXPECT_EQ(_menu::levelka, 3);
  EXPECT_EQ(_menu::pole_score[1], 120);
  EXPECT_EQ(_menu::kupene_macky, "1");
}

TEST_F(Progress, ASaveSkipsAStarArrayItCannotWriteAndKeepsTheRest) {
  // A valid save comes first, so there is a stored star text that the failed write must leave
  // alone.
  _menu::uloz_hru();
  std::string stars_before = store().get_string("pole_hviezdy");
  // One character over the limit of 255, in a single level; that is enough for the whole star
  // array to be skipped.
  _menu::pole_hviezdy[3] = std::string(256, '1');
  _menu::peniaze = 75;
  test::LogLines log;
  _menu::uloz_hru();
  EXPECT_EQ(log.errors(), std::vector<std::string>{
                              "Strings cannot be longer than 255 characters when setting pole_hviezdy"});
  auto disk = on_disk();
  EXPECT_EQ(disk->get_string("pole_hviezdy"), stars_before);
  EXPECT_EQ(disk->get_int("peniaze"), 75);
}

TEST_F(Progress, Totals) {
  EXPECT_EQ(_menu::stars(), 0);
  EXPECT_EQ(_menu::score(), 0);
  _menu::pole_hviezdy[0] = "110";
  _menu::pole_hviezdy[1] = "000";
  _menu::pole_hviezdy[2] = "111";
  _menu::pole_score[0] = 120;
  _menu::pole_score[1] = 0;
  _menu::pole_score[2] = 200;
  EXPECT_EQ(_menu::stars(), 5);
  EXPECT_EQ(_menu::score(), 320);
  // Levels past the last playable one still count, and so does any mark but "0".
  _menu::pole_hviezdy[699] = "1x0";
  _menu::pole_score[699] = 10;
  // "1x0" adds two marks to the 5 from above, and the score grows from 320 to 330.
  EXPECT_EQ(_menu::stars(), 7);
  EXPECT_EQ(_menu::score(), 330);
}

TEST_F(Progress, ClockValues) {
  struct Case {
    LocalDateTime t;
    int day, ms;
  };
  // 2028 is a leap year, so March 5 is 31 + 29 + 5 = 65 and December 31 is 366. The time
  // 1:02:03.004 gives 3600000 + 120000 + 3000 + 4 = 3723004.
  const Case cases[] = {
      {{2026, 1, 1, 0, 0, 0, 0}, 1, 0},
      {{2026, 3, 5, 10, 0, 0, 0}, 64, 36000000},
      {{2028, 3, 5, 1, 2, 3, 4}, 65, 3723004},
      {{2026, 12, 31, 23, 59, 59, 999}, 365, 86399999},
      {{2028, 12, 31, 12, 0, 0, 0}, 366, 43200000},
  };
  for (const Case& c : cases) {
    set_today(c.t);
    EXPECT_EQ(_menu::current_day(), c.day) << c.t.to_string();
    EXPECT_EQ(_menu::milisec_of_day(), c.ms) << c.t.to_string();
  }
}

TEST_F(Progress, UnlockAllLevelsSetsSeventyTwoAndSaves) {
  // Starts above 72 to show that the control sets the level outright and can lower it, not just
  // raise it.
  _menu::levelka = 300;
  _menu::uloz_hru();
  menu_.unlock_all_levels();
  EXPECT_EQ(_menu::levelka, 72);
  EXPECT_EQ(on_disk()->get_int("levelka"), 72);
}

TEST_F(Progress, DeletePlayerprefsErasesTheFileAndQuits) {
  _menu::uloz_hru();
  // A key outside the progress keys, so the empty file below shows that the whole store is erased
  // and not just what uloz_hru writes.
  store().set_int("rating", 1);
  store().flush();
  test::LogLines log;
  menu_.delete_playerprefs();
  EXPECT_TRUE(on_disk()->keys().empty());
  EXPECT_TRUE(platform::AppServices::of(*engine_).quit_requested());
  EXPECT_EQ(log.of(platform::LogLevel::warning).size(), 1u);

  // The next start is a first run again.
  reset_game_state();
  start_game();
  menu_.prve_nacitanie();
  EXPECT_EQ(on_disk()->keys(), kProgressKeys);
  EXPECT_EQ(on_disk()->get_int("levelka"), 1);
}

}  // namespace
