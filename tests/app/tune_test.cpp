// The thresholds and ink rows that `mnau tune` derives from the stored solutions, and
// what it writes back: only the derived values change, the pinned rows never.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/tune.h"
#include "game_binary.h"
#include "headless_game.h"
#include "platform/engine/content_error.h"

namespace fs = std::filesystem;
using mnau::app::BlockInk;
using mnau::app::Thresholds;
using mnau::game::InkTable;

namespace {

InkTable uniform_table(float value) {
  InkTable t;
  t.fill(value);
  return t;
}

std::string read(const fs::path& f) {
  std::ifstream in(f);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

Thresholds minutes_of(const fs::path& level_file) {
  nlohmann::json j = nlohmann::json::parse(read(level_file));
  for (const auto& c : j["children"])
    if (c.value("prefab", "") == "level/start_marker") {
      const auto& h = c["set"]["uroven_hodnoty"];
      return {h["minute1"].get<int>(), h["minute2"].get<int>(), h["minute3"].get<int>()};
    }
  return {};
}

}  // namespace

TEST(Tune, RowsLeaveTheSolutionAThirdOfTheBudgetAndKeepTheBlocksApartWhereTheTableDoes) {
  struct Case {
    const char* what;
    int ink;
    bool apart2, apart3;
    std::array<float, 3> rows;
  };
  // Layout 30 spends 4.84 units of budget per percent in block 1, 4.4 in block 2 and
  // 5.5 in block 3: 14 + 2 units at 30 % want rows 88, 87 and 90.
  const Case cases[] = {
      {"one row for all, set by the neediest block", 14, false, false, {87, 87, 87}},
      {"block 2 apart", 14, true, false, {88, 87, 87}},
      {"block 3 apart", 14, false, true, {87, 87, 90}},
      {"both apart", 14, true, true, {88, 87, 90}},
      {"a difference kept when both would get the top row", 0, true, false, {97, 96, 96}},
      {"a line too long for the table gets its most ink", 500, false, false, {45, 45, 45}},
  };
  for (const Case& c : cases) {
    InkTable t = uniform_table(80);
    if (c.apart2) t[229] = t[429] = 81;  // levels 230 and 430
    if (c.apart3) t[429] = 82;
    EXPECT_EQ(mnau::app::derive_rows(30, BlockInk{c.ink, c.ink, c.ink}, t), c.rows) << c.what;
  }
}

TEST(Tune, ThresholdsGiveThreeStarsJustAboveTheSolutionAndOneToAClumsyLine) {
  InkTable t = uniform_table(87);
  // Block 2 is the worst: 16 of 57.2 units is 28 %, + 3 -> 35; halfway to 90 is 62.5 -> 60.
  EXPECT_EQ(mnau::app::derive_thresholds(30, {14, 14, 14}, t), (Thresholds{35, 60, 90}));
  // A solution that needs more in a later block is judged there.
  EXPECT_EQ(mnau::app::derive_thresholds(30, {14, 14, 30}, t), (Thresholds{50, 70, 90}));
  // More than 77 % of the ink for the good line leaves no room between the stars.
  EXPECT_EQ(mnau::app::derive_thresholds(30, {14, 50, 14}, t), std::nullopt);
  EXPECT_TRUE(mnau::app::pinned_layout(20) && mnau::app::pinned_layout(91) && mnau::app::pinned_layout(179) &&
              mnau::app::pinned_layout(200));
  EXPECT_FALSE(mnau::app::pinned_layout(21) || mnau::app::pinned_layout(93) || mnau::app::pinned_layout(199));
}

// The real assets, played through the real game: a pinned layout (2) keeps its rows, a
// derived one (21) gets its rows and thresholds, nothing else in the files changes, and
// a second run finds nothing to do.
TEST(Tune, WritesOnlyTheDerivedValuesIntoTheContent) {
  mnau::test::TempDir assets;
  fs::copy(MNAU_TEST_ASSETS, assets.path(), fs::copy_options::recursive);
  const fs::path csv = assets.path() / "resources/levels/zostatok_atramentu.csv";
  const fs::path level21 = assets.path() / "resources/levels/uroven021.json";
  std::vector<std::string> rows = lines(read(csv));
  rows[21] = "21,60", rows[221] = "221,61", rows[421] = "421,61";  // clumsy rows to be mended
  {
    std::ofstream out(csv);
    for (const std::string& r : rows) out << r << '\n';
  }
  const std::string level2 = read(assets.path() / "resources/levels/uroven002.json");
  mnau::app::TuneOptions o;
  o.assets_dir = assets.path();
  o.solutions_dir = MNAU_DEFAULT_SOLUTIONS;
  o.write = true;
  o.jobs = 2;
  for (int layout : {2, 21}) {
    o.first = o.last = layout;
    EXPECT_EQ(mnau::app::run_tune(o), 0) << layout;
  }
  std::vector<std::string> after = lines(read(csv));
  ASSERT_EQ(after.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    if (i != 21 && i != 221 && i != 421) {
      EXPECT_EQ(after[i], rows[i]) << "line " << i + 1;
    }
  EXPECT_EQ(after[21], "21,91");
  EXPECT_EQ(after[221], "221,90");
  EXPECT_EQ(after[421], "421,90");
  EXPECT_EQ(minutes_of(level21), (Thresholds{35, 60, 90}));
  EXPECT_EQ(read(assets.path() / "resources/levels/uroven002.json"), level2);

  const std::string csv_done = read(csv), level21_done = read(level21);
  EXPECT_EQ(mnau::app::run_tune(o), 0);
  EXPECT_EQ(read(csv), csv_done);
  EXPECT_EQ(read(level21), level21_done);
}

TEST(Tune, ALayoutItCannotTuneIsLeftAsItWasAndBadContentNamesItsFile) {
  mnau::test::TempDir assets, no_solutions;
  fs::copy(MNAU_TEST_ASSETS, assets.path(), fs::copy_options::recursive);
  const fs::path csv = assets.path() / "resources/levels/zostatok_atramentu.csv";
  const fs::path level21 = assets.path() / "resources/levels/uroven021.json";
  const std::string csv_before = read(csv), level_before = read(level21);
  mnau::app::TuneOptions o;
  o.assets_dir = assets.path();
  o.solutions_dir = no_solutions.path();
  o.write = true;
  o.jobs = 1;
  o.first = o.last = 21;
  EXPECT_EQ(mnau::app::run_tune(o), 1);
  EXPECT_EQ(read(csv), csv_before);
  EXPECT_EQ(read(level21), level_before);

  std::ofstream(level21) << "{\"name\": \"uroven021\", \"children\": [";
  o.solutions_dir = MNAU_DEFAULT_SOLUTIONS;
  try {
    mnau::app::run_tune(o);
    ADD_FAILURE() << "a broken level file was tuned";
  } catch (const mnau::platform::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("uroven021.json"), std::string::npos) << e.what();
  }
}

// The level tools refuse bad arguments (2) and content they cannot work on (3) with a
// line that says what is wrong, before any play.
TEST(LevelTools, BadArgumentsAndMissingContentAreRefused) {
  mnau::test::TempDir empty;
  const std::string no_assets = "--assets " + empty.path().string() + " ";
  struct Case {
    std::string args;
    int exit_code;
    const char* message;
  };
  const Case cases[] = {
      {"solve", 2, "--level is required"},
      {"solve --level 0", 2, "--level"},
      {"solve --level 5 --block 4", 2, "--block"},
      {"solve --level 5 --plays 3", 2, "--plays"},
      {no_assets + "solve --level 205", 3, "uroven005.json: level 205 has no layout yet"},
      {"tune --levels 0-3", 2, "--levels takes layouts"},
      {"tune --levels 150-250", 2, "--levels takes layouts"},
      {no_assets + "tune --levels 5", 3, "zostatok_atramentu.csv"},
  };
  for (const Case& c : cases) {
    mnau::test::BinaryRun r = mnau::test::run_game_binary(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
  }
}
