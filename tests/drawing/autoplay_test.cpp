// Autoplay: strokes from the command line and stored solutions, drawn into the real
// game through the real pointer path by the game binary, and the line it prints.
#include "app/autoplay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game_binary.h"
#include "headless_game.h"

using namespace mnau;
using platform::Vec2;

namespace {

// What one run of the game binary leaves behind. The result stays a null JSON value when nothing
// was printed, which is how a run without strokes is told from one that reported.
struct Outcome {
  int exit_code = -1;
  std::string out, last_line;
  nlohmann::json result;
};

Outcome mnau(const std::string& args) {
  // Being static, the folder is made at the first call and shared by every later run in this
  // process, so a run can find what an earlier one stored.
  static test::TempDir data;  // progress of these runs stays out of the user's folder
  test::BinaryRun run =
      test::run_game_binary("--headless --data-dir " + data.path().string() + " " + args, test::Errors::dropped);
  Outcome r;
  r.exit_code = run.exit_code;
  r.out = run.output;
  r.last_line = run.last_line();
  // Parsing with exceptions off turns a last line that isn't JSON into a discarded value instead
  // of a throw, so the caller's own check fails and can print the line.
  if (!r.last_line.empty()) r.result = nlohmann::json::parse(r.last_line, nullptr, false);
  return r;
}

TEST(AutoplayInput, StrokesParseAndBadOnesNameThePart) {
  app::Stroke s = app::parse_stroke("-3.2,1.15; 3.7,-3.4;");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], Vec2(-3.2f, 1.15f));
  EXPECT_EQ(s[1], Vec2(3.7f, -3.4f));
  EXPECT_EQ(app::parse_stroke("4,2").size(), 1u);
  // In turn: no points, a missing or non-numeric coordinate, an incomplete second point, a third
  // coordinate, and numbers that parse but are refused: nan, 1e39 (a float ends near 3.4e38) and
  // 101.
  for (const char* bad : {"", ";", "1", "1,x", "1,2;3", "1,2,3", "nan,1", "0,1e39", "0,101"}) {
    EXPECT_THROW(app::parse_stroke(bad), std::invalid_argument) << bad;
  }
  try {
    app::parse_stroke("1,2;3;4,5");
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("'3'"), std::string::npos) << e.what();
  }
}

TEST(AutoplayInput, SolutionsForTheLevelOrItsLayoutAndClearErrors) {
  test::TempDir dir;
  auto write = [&](const char* name, const std::string& text) { std::ofstream(dir.path() / name) << text; };
  // File names are the level padded to three digits. Level 1 gets a two-point stroke and a single
  // dot; 201 gets its own file, with other points, so the lookups below show which file was read.
  write("001.json", R"({"strokes": [[[0, 1], [2, 3]], [[4, 5]]]})");
  write("201.json", R"({"strokes": [[[9, 9], [8, 8]]]})");
  auto one = app::load_solution(1, dir.path());
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0][1], Vec2(2, 3));
  EXPECT_EQ(one[1].size(), 1u);
  EXPECT_EQ(app::load_solution(201, dir.path())[0][0], Vec2(9, 9)) << "the level's own file first";
  // No 401.json exists. Layouts repeat every 200 levels, so 401 leads back to 001.json.
  EXPECT_EQ(app::load_solution(401, dir.path())[0][0], Vec2(0, 1)) << "then its layout's";
  // A level with no file for itself or its layout gives an empty list, not an error.
  EXPECT_TRUE(app::load_solution(2, dir.path()).empty());

  // The second point lacks its y, so the message has to name both the file and the stroke's index.
  write("003.json", R"({"strokes": [[[0, 1], [2]]]})");
  try {
    app::load_solution(3, dir.path());
    FAIL();
  } catch (const std::runtime_error& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("003.json"), std::string::npos) << m;
    EXPECT_NE(m.find("strokes[0]"), std::string::npos) << m;
  }
  write("004.json", "{not json");
  EXPECT_THROW(app::load_solution(4, dir.path()), std::runtime_error);
  write("005.json", R"({"strokes": [[[0, 1], [1e39, 0]]]})");
  EXPECT_THROW(app::load_solution(5, dir.path()), std::runtime_error) << "a float cannot hold it";
}

TEST(AutoplayRun, TheFirstLevelIsWonByItsStoredSolution) {
  Outcome r = mnau("--level 1 --autoplay");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  ASSERT_TRUE(r.result.is_object()) << r.last_line;
  EXPECT_EQ(r.result["outcome"], "won") << r.last_line;
  EXPECT_EQ(r.result["level"], 1);
  EXPECT_EQ(r.result["strokes"], 1);
  int vertices = r.result["vertices"];
  EXPECT_GE(vertices, 8);
  // One unit of ink per vertex: the fill left matches (the trim may drop one vertex).
  float fill = r.result["fill_amount"];
  // With 8 vertices, for example, the fill is 29.268 / 37.268, about 0.785. The tolerance is just
  // over one vertex's ink.
  EXPECT_NEAR(fill, (37.268f - static_cast<float>(vertices)) / 37.268f, 1.1f / 37.268f);
  int stars = r.result["stars"];
  // Level 1's thresholds are 55/70/90: a star goes once the fill drops below 45, 30, 10 %.
  EXPECT_EQ(stars, fill >= 0.45f ? 3 : fill >= 0.3f ? 2 : fill >= 0.1f ? 1 : 0);
  EXPECT_EQ(stars, 3) << "the stored solution earns every star";
  int score = r.result["score"];
  EXPECT_EQ(score % 10, 0);
  // The score is 200 times the fill, rounded to the nearest ten: 0.785 gives 157, shown as 160.
  // Rounding moves it by at most 5.
  EXPECT_NEAR(score, fill * 200, 5.01);
  double seconds = r.result["seconds"];
  EXPECT_LT(seconds, 20) << "it stops at the win";
}

TEST(AutoplayRun, AStrokeThatLeadsTheCatOffScreenLoses) {
  // Over the food and the stopper and off the end of the level.
  Outcome r = mnau("--level 1 --draw='-3.2,1.15;9.9,-1.9' --seconds 20");
  // Losing still exits with 0: the code tells whether the run worked, and the printed outcome
  // tells how the level went.
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.result["outcome"], "lost") << r.last_line;
  EXPECT_EQ(r.result["score"], 0) << "only a win scores";
  Outcome idle = mnau("--level 1 --seconds 3");
  EXPECT_EQ(idle.result, nlohmann::json()) << "no autoplay line without strokes";
  // A tap counts as a stroke of one vertex, so the line is printed even though the level is
  // neither won nor lost within 3 seconds.
  Outcome undecided = mnau("--level 1 --tap=8,4.5 --seconds 3");
  EXPECT_EQ(undecided.result["outcome"], "undecided") << undecided.last_line;
  EXPECT_EQ(undecided.result["vertices"], 1);
  EXPECT_EQ(undecided.result["score"], 0);
}

TEST(AutoplayRun, EveryStarterLevelIsWonByItsSolutionInAllThreeBlocks) {
  for (int layout = 1; layout <= 5; ++layout) {
    // Layout 3, for example, is played as levels 3, 203 and 403.
    for (int level : {layout, layout + 200, layout + 400}) {
      Outcome r = mnau("--level " + std::to_string(level) + " --autoplay --seconds 30");
      EXPECT_EQ(r.result["outcome"], "won") << r.last_line;
    }
    // A dot in the sky releases the cat but solves nothing.
    Outcome dot = mnau("--level " + std::to_string(layout) + " --tap=8,4.5 --seconds 12");
    // Lost and undecided are both accepted here.
    EXPECT_NE(dot.result["outcome"], "won") << dot.last_line;
  }
}

TEST(AutoplayRun, BadArgumentsFailClearly) {
  // Exit code 2 marks unusable arguments, unlike the 0 of a lost level.
  EXPECT_EQ(mnau("--level 1 --draw=1,x").exit_code, 2);
  EXPECT_EQ(mnau("--draw='1,2;3,4'").exit_code, 2) << "needs a level";
  Outcome none = mnau("--level 1 --autoplay --solutions /nonexistent --seconds 10");
  EXPECT_EQ(none.result["outcome"], "won") << "level 1 falls back on its hint line";
}

}  // namespace
