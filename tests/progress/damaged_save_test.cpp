// Damaged saves through the real game: each case starts the game on a good save with one
// bad value, wins level 1 through the real pointer path, and finds the bad value read as
// its replacement while every other key keeps the value it had.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

#include "app/autoplay.h"
#include "app/composition.h"
#include "core/game.h"
#include "core/menu.h"
#include "headless_game.h"
#include "log_lines.h"
#include "platform/services/app_services.h"
#include "platform/store/key_value_store.h"
#include "progress/ulozene_polia.h"

using namespace mnau;
using namespace mnau::game;
using platform::KeyValueStore;
namespace fs = std::filesystem;

namespace {

constexpr platform::LocalDateTime kToday{2026, 3, 5, 10, 0, 0, 0};  // day 64

const char* const kKeys[] = {"peniaze",     "levelka",      "kupene_ciary", "kupene_macky", "day_last_played",
                             "pole_hviezdy", "pole_score",   "rating",       "music_volume", "sound_fx_volume"};

// Levels 1-3 won, 4 and 5 open; level 1 already has its best, so a replay changes nothing.
std::vector<std::string> good_stars() {
  std::vector<std::string> s(700, "000");
  s[0] = "111";
  s[1] = "110";
  s[2] = "100";
  return s;
}
std::vector<int> good_scores() {
  std::vector<int> s(700, 0);
  s[0] = 200;
  s[1] = 120;
  s[2] = 60;
  return s;
}

void write_good_save(KeyValueStore& s) {
  s.set_int("peniaze", 250);
  s.set_int("levelka", 5);
  s.set_string("kupene_ciary", "132");
  s.set_string("kupene_macky", "12");
  s.set_int("day_last_played", 64);
  ulozene_polia::uloz_string_pole(s, "pole_hviezdy", good_stars());
  ulozene_polia::uloz_int_pole(s, "pole_score", good_scores());
  s.set_int("rating", 1);
  s.set_float("music_volume", -6);
  s.set_float("sound_fx_volume", -3);
  ASSERT_TRUE(s.flush());
}

// A key's stored value with its type, to compare saves byte for byte.
std::string raw(const KeyValueStore& s, const std::string& key) {
  if (!s.has_key(key)) return "missing";
  if (auto i = s.int_value(key)) return "int " + std::to_string(*i);
  if (auto t = s.string_value(key)) return "text " + *t;
  float f = s.get_float(key, NAN);
  return std::isnan(f) ? "other" : "float " + std::to_string(f);
}

using Damage = std::function<void(const fs::path& file)>;
Damage text(const char* key, const char* value) {
  return [=](const fs::path& f) {
    KeyValueStore s(f);
    s.set_string(key, value);
    s.flush();
  };
}
Damage integer(const char* key, int value) {
  return [=](const fs::path& f) {
    KeyValueStore s(f);
    s.set_int(key, value);
    s.flush();
  };
}
Damage fraction(const char* key, float value) {
  return [=](const fs::path& f) {
    KeyValueStore s(f);
    s.set_float(key, value);
    s.flush();
  };
}
Damage missing(const char* key) {
  return [=](const fs::path& f) {
    KeyValueStore s(f);
    s.delete_key(key);
    s.flush();
  };
}
// Values our own store never writes (a blob, a 64-bit number), as another tool would.
Damage sql(const char* key, const char* value) {
  return [=](const fs::path& f) {
    std::string cmd = "sqlite3 '" + f.string() + "' \"UPDATE kv SET value = " + value + " WHERE key = '" + key + "'\"";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("sqlite3 command line tool not available");
  };
}

struct Case {
  const char* what;
  const char* key;
  Damage damage;
  std::string after;     // the key on disk after the won level (empty: a fresh array with level 1's win)
  const char* error;     // the error line the start logs, if any
  int selected_cat = 2;  // typ_macky() while playing
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

std::string scores_text(const std::vector<int>& s) { return "text " + ulozene_polia::zakoduj_int_pole(s); }

const char* const kCorrupt = "Corrupt preference file for ";

class DamagedSave : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedSave, StartsWinsLevelOneAndKeepsEveryOtherKey) {
  const Case& c = GetParam();
  reset_game_state();
  test::TempDir dir;
  const fs::path file = dir.path() / platform::kStoreFileName;
  std::map<std::string, std::string> before;
  {
    KeyValueStore s(file);
    write_good_save(s);
    for (const char* k : kKeys) before[k] = raw(s, k);
  }
  try {
    c.damage(file);
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << e.what();
  }

  test::LogLines log;
  {
    test::HeadlessGame::Options o;
    o.level = 1;
    o.data_dir = dir.path();
    test::HeadlessGame g(o);
    platform::AppServices::of(g.engine()).clock().set_fixed(kToday);
    g.until_cat();
    EXPECT_EQ(_menu::typ_macky(), c.selected_cat);
    g.seconds(0.5);  // drawing is suspended for the first moments
    for (const auto& stroke : app::load_solution(1, MNAU_DEFAULT_SOLUTIONS)) g.drag(stroke);
    for (int i = 0; i < 10 * 60 && !_game::well_done_vybehlo; ++i) g.frames(1);
    ASSERT_TRUE(_game::well_done_vybehlo) << "level 1 is won on this save";
  }

  if (c.error) {
    EXPECT_GE(log.count(std::string(kCorrupt) + c.error), 1);
  }
  int corrupt_lines = 0;
  for (const std::string& e : log.errors()) corrupt_lines += e.rfind(kCorrupt, 0) == 0;
  EXPECT_EQ(corrupt_lines > 0, c.error != nullptr);

  KeyValueStore disk(file);
  if (c.after.empty()) {
    // A fresh array that holds only the level just won.
    std::string expected;
    if (std::string(c.key) == "pole_score") {
      std::vector<int> s(700, 0);
      s[0] = _menu::pole_score[0];
      expected = scores_text(s);
    } else {
      std::vector<std::string> s(700, "000");
      s[0] = _menu::pole_hviezdy[0];
      EXPECT_NE(s[0], "000");
      expected = "text " + *ulozene_polia::zakoduj_string_pole(s, c.key);
    }
    EXPECT_EQ(raw(disk, c.key), expected);
  } else {
    EXPECT_EQ(raw(disk, c.key), c.after);
  }
  for (const char* k : kKeys)
    if (std::string(k) != c.key) {
      EXPECT_EQ(raw(disk, k), before[k]) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKey, DamagedSave,
    ::testing::Values(
        Case{"coins as text", "peniaze", text("peniaze", "sto"), "int 0", "peniaze"},
        Case{"coins as a fraction", "peniaze", fraction("peniaze", 2.5f), "int 0", "peniaze"},
        // The level after the last one won (level 3) goes on.
        Case{"level as text", "levelka", text("levelka", "5"), "int 4", "levelka"},
        Case{"level as a fraction", "levelka", fraction("levelka", 5.0f), "int 4", "levelka"},
        Case{"level as a blob", "levelka", sql("levelka", "X'05'"), "int 4", "levelka"},
        Case{"level zero", "levelka", integer("levelka", 0), "int 4", "levelka"},
        Case{"level past the last", "levelka", integer("levelka", 601), "int 4", "levelka"},
        Case{"level negative", "levelka", integer("levelka", -3), "int 4", "levelka"},
        Case{"level beyond 32 bits", "levelka", sql("levelka", "4294967301"), "int 4", "levelka"},
        // A save that lost its marker key keeps its arrays and fills in what is missing.
        Case{"level missing", "levelka", missing("levelka"), "int 4", "levelka"},
        Case{"line styles ending in a letter", "kupene_ciary", text("kupene_ciary", "13x"), "text 1",
             "kupene_ciary"},
        Case{"line styles as a number", "kupene_ciary", integer("kupene_ciary", 13), "text 1", "kupene_ciary"},
        Case{"line styles missing", "kupene_ciary", missing("kupene_ciary"), "text ", nullptr},
        Case{"cats ending in a letter", "kupene_macky", text("kupene_macky", "2\xc3\xa1"), "text 1", "kupene_macky",
             1},
        Case{"cats ending in a digit of no cat", "kupene_macky", text("kupene_macky", "120"), "text 120", nullptr,
             2},
        Case{"cats missing", "kupene_macky", missing("kupene_macky"), "text ", nullptr, 1},
        Case{"day as text", "day_last_played", text("day_last_played", "x"), "int 64", nullptr},
        Case{"stars damaged", "pole_hviezdy", text("pole_hviezdy", "|111"), "",
             "pole_hviezdy"},
        Case{"stars as a number", "pole_hviezdy", integer("pole_hviezdy", 7), "",
             "pole_hviezdy"},
        Case{"scores damaged", "pole_score", text("pole_score", "AQU="), "", "pole_score"},
        Case{"scores as a number", "pole_score", integer("pole_score", 7), "", "pole_score"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string n;
      for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
      return n;
    });

}  // namespace
