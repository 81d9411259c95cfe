// The game binary plays level 1 by itself, wins it, and the next start of the game on
// the same data folder has level 2 open.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/menu.h"
#include "game_binary.h"
#include "headless_game.h"
#include "platform/store/key_value_store.h"
#include "progress/ulozene_polia.h"

using namespace mnau;
using namespace mnau::game;

namespace {

using Outcome = test::BinaryRun;

Outcome run(const std::string& args) { return test::run_game_binary(args); }

// The integer after "key": in the printed JSON line, or -1.
int json_int(const std::string& text, const std::string& key) {
  size_t at = text.find("\"" + key + "\":");
  if (at == std::string::npos) return -1;
  const char* start = text.c_str() + at + key.size() + 3;
  char* end = nullptr;
  long v = std::strtol(start, &end, 10);
  return end == start ? -1 : static_cast<int>(v);
}

TEST(EndToEnd, AutoplayWinsLevelOneAndTheNextStartHasLevelTwoOpen) {
  test::TempDir data;
  const std::string dir = data.path().string();
  Outcome r = run("--headless --data-dir " + dir + " --level 1 --autoplay");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  ASSERT_NE(r.output.find("\"outcome\":\"won\""), std::string::npos) << r.output;
  const int stars = json_int(r.output, "stars");
  const int score = json_int(r.output, "score");
  ASSERT_GE(stars, 0);
  ASSERT_GE(score, 0);
  const std::string star_string = std::string(static_cast<size_t>(stars), '1') + std::string(3 - stars, '0');
  {
    // On the disk the moment the level was won.
    platform::KeyValueStore disk(data.path() / platform::kStoreFileName);
    EXPECT_EQ(disk.get_int("levelka"), 2);
    auto scores = ulozene_polia::nacitaj_int_pole(disk, "pole_score");
    ASSERT_EQ(scores.size(), 700u);
    EXPECT_EQ(scores[0], score);
  }

  // The second start of the game, on the main menu.
  Outcome again = run("--headless --data-dir " + dir + " --level 0 --seconds 1");
  ASSERT_EQ(again.exit_code, 0) << again.output;
  test::HeadlessGame::Options o;
  o.level = 0;
  o.data_dir = data.path();
  test::HeadlessGame g(o);
  g.frames(5);
  EXPECT_EQ(_menu::levelka, 2);
  EXPECT_EQ(_menu::pole_score[0], score);
  EXPECT_EQ(_menu::pole_hviezdy[0], star_string);
}

}  // namespace
