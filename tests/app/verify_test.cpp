// The level verifier catches a broken layout and says why, on a copy of the assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/forked.h"
#include "app/level_play.h"
#include "app/level_snapshot.h"
#include "app/start_clearance.h"
#include "app/verify.h"
#include "headless_game.h"
#include "platform/render/png_file.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Moves the child of a level file with this name (or, unnamed, this prefab) to a new position.
void move_child(const fs::path& file, const std::string& name, float x, float y) {
  json j = json::parse(std::ifstream(file));
  for (json& c : j["children"])
    if (c.value("name", "") == name || c.value("prefab", "") == name) c["position"] = {x, y};
  std::ofstream(file) << j.dump();
}

bool mentions(const mnau::app::LevelVerdict& v, const std::string& text) {
  for (const std::string& f : v.failures)
    if (f.find(text) != std::string::npos) return true;
  return false;
}

struct Case {
  const char* what;
  std::function<void(const fs::path& level_file)> damage;
  const char* reason;  // empty: the level passes
};

}  // namespace

TEST(Verify, ABrokenLayoutFailsWithItsReason) {
  const Case cases[] = {
      {"the layout as it is", [](const fs::path&) {}, ""},
      // Right under the start marker: the cat lands on it once a dot releases it.
      {"food the cat falls onto", [](const fs::path& f) { move_child(f, "jedlo", -1, 1.2f); }, "dot:"},
      {"food outside the frame", [](const fs::path& f) { move_child(f, "jedlo", 30, 0); }, "\"jedlo\" is outside the frame"},
      // Behind the stopper at the end of the right shelf: inside the frame, but the solution
      // leaves the cat short of it.
      {"food out of reach", [](const fs::path& f) { move_child(f, "jedlo", 9.3f, -0.45f); }, "solution: settled"},
      {"the cat behind the ink bar", [](const fs::path& f) { move_child(f, "level/start_marker", -4, 5.2f); },
       "uroven002.json: \"macka_poloha\" (start marker): the cat starts under the ink bar"},
  };
  for (const Case& c : cases) {
    mnau::test::TempDir assets;
    fs::copy(MNAU_TEST_ASSETS, assets.path(), fs::copy_options::recursive);
    c.damage(assets.path() / "resources/levels/uroven002.json");
    mnau::app::VerifyOptions o;
    o.assets_dir = assets.path();
    o.solutions_dir = MNAU_DEFAULT_SOLUTIONS;
    mnau::app::LevelVerdict v = mnau::app::verify_level(2, o);
    std::string why;
    for (const std::string& f : v.failures) why += f + "; ";
    if (std::string(c.reason).empty()) {
      EXPECT_TRUE(v.ok) << c.what << ": " << why;
    } else {
      EXPECT_FALSE(v.ok) << c.what;
      EXPECT_TRUE(mentions(v, c.reason)) << c.what << ": " << why;
    }
  }
}

TEST(Verify, LevelRangesAreCheckedBeforeAnythingRuns) {
  const std::pair<const char*, bool> cases[] = {{"1-60", true}, {"37", true},  {"1-600", true}, {"0-5", false},
                                                {"5-4", false}, {"1-601", false}, {"abc", false}, {"3-", false}};
  for (auto [text, valid] : cases) {
    mnau::app::VerifyOptions o;
    if (valid) EXPECT_NO_THROW(mnau::app::parse_level_range(text, o)) << text;
    else EXPECT_THROW(mnau::app::parse_level_range(text, o), std::invalid_argument) << text;
  }
}

TEST(Verify, TheReportSaysWhyInTheBrokenLevelsRowAndDrawsItsPictures) {
  mnau::test::TempDir assets, report;
  fs::copy(MNAU_TEST_ASSETS, assets.path(), fs::copy_options::recursive);
  // Right under the start marker: winnable without a line.
  move_child(assets.path() / "resources/levels/uroven002.json", "jedlo", -1, 1.2f);
  mnau::app::VerifyOptions o;
  o.first = 1, o.last = 2, o.jobs = 2;
  o.assets_dir = assets.path();
  o.solutions_dir = MNAU_DEFAULT_SOLUTIONS;
  o.report_dir = report.path();
  EXPECT_EQ(mnau::app::run_verify(o), 1);

  std::ifstream csv(report.path() / "verify.csv");
  std::string header, one, two;
  std::getline(csv, header), std::getline(csv, one), std::getline(csv, two);
  EXPECT_NE(header.find("search_wins,search_plays,precision_wins,solution_ink,strokes,difficulty"), std::string::npos)
      << header;
  EXPECT_EQ(one.rfind("1,1,1,ok,won 3*", 0), 0u) << one;
  EXPECT_NE(one.find(",64,"), std::string::npos) << "the tries were played: " << one;
  EXPECT_EQ(two.rfind("2,2,1,fail,", 0), 0u) << two;
  EXPECT_NE(two.find("dot: a dot that only releases the cat wins"), std::string::npos) << two;
  // Food the cat falls onto: most tries win, so the layout measures easier.
  auto cell = [](const std::string& row, size_t column) {
    std::stringstream in(row);
    std::string c;
    for (size_t i = 0; i <= column; ++i) std::getline(in, c, ',');
    return c;
  };
  EXPECT_GT(std::stoi(cell(two, 9)), std::stoi(cell(one, 9)) + 20) << one << "\n" << two;
  EXPECT_LT(std::stod(cell(two, 14)), std::stod(cell(one, 14)) - 1) << one << "\n" << two;

  mnau::platform::RgbaImage plot = mnau::platform::read_png(report.path() / "difficulty.png");
  EXPECT_EQ(plot.width, 1600);
  EXPECT_EQ(plot.height, 900);
  int series = 0;  // pixels of the plotted points and their line
  for (size_t i = 0; i < plot.rgba.size(); i += 4) series += plot.rgba[i] == 40 && plot.rgba[i + 2] == 200;
  EXPECT_GT(series, 100);
  mnau::platform::RgbaImage sheet = mnau::platform::read_png(report.path() / "contact_sheet.png");
  EXPECT_EQ(sheet.width, 12 + 2 * (256 + 12)) << "two layouts side by side";
}

// A play continued from the held level is the play a fresh start of the level gives,
// whether it runs in a copy of the process or, as the last one, in the process itself.
TEST(Verify, APlayFromTheHeldLevelIsThePlayOfAFreshStart) {
  for (int level : {1, 204}) {
    std::vector<mnau::app::Stroke> solution = mnau::app::load_solution(level, MNAU_DEFAULT_SOLUTIONS);
    ASSERT_FALSE(solution.empty()) << level;
    mnau::app::PlayOptions fresh;
    fresh.assets_dir = MNAU_TEST_ASSETS;
    mnau::app::AutoplayResult a = mnau::app::play_level(level, solution, fresh).result;
    mnau::app::LevelSnapshot held(level, MNAU_TEST_ASSETS);
    mnau::app::AutoplayResult b = held.play(solution, 40);
    EXPECT_EQ(a.json(), b.json()) << level;
    EXPECT_EQ(b.outcome, "won") << level;
    // The last play leaves its scene to the process's end: a copy of this one ends here.
    std::string last = mnau::app::run_forked([&] {
      std::string json = held.play_last(solution, 40).json();
      try {
        held.play(solution, 40);
      } catch (const std::logic_error&) {
        return json;
      }
      return std::string("a play after the last one ran");
    });
    EXPECT_EQ(last, a.json()) << level;
  }
}

// A play ends once nothing can move any more, unless a gadget can set things moving again.
TEST(Verify, APlayEndsEarlyOnlyWhenTheLevelCannotChange) {
  const std::pair<int, const char*> cases[] = {{1, "settled"}, {23, "undecided"}};  // 23: a pusher
  for (auto [level, outcome] : cases) {
    mnau::app::LevelSnapshot held(level, MNAU_TEST_ASSETS);
    mnau::app::AutoplayResult r = held.play({{{-9, 4.8f}}}, 12);  // a dot in the top left corner
    EXPECT_EQ(r.outcome, outcome) << level;
    if (r.outcome == "settled") {
      EXPECT_LT(r.seconds, 6) << level;
    }
  }
}

// The cat must start where the player can see it: not behind the ink bar or the restart
// button, on a wide screen or a 4:3 one; a cat just below the bar, ears brushing it, is fine.
TEST(Verify, TheCatStartsClearOfTheInterface) {
  const struct {
    float x, y;
    std::vector<std::string> hidden;
  } cases[] = {
      {-1, 2.6f, {}},
      {-4, 4.3f, {}},
      {-4, 4.6f, {"the cat starts under the ink bar"}},
      {-4, 5.3f, {"the cat starts under the ink bar"}},
      {9.2f, 5.0f, {"the cat starts under the restart button"}},
      {7.0f, 4.9f, {}},
  };
  for (const auto& c : cases) {
    mnau::test::TempDir assets;
    fs::copy(MNAU_TEST_ASSETS, assets.path(), fs::copy_options::recursive);
    move_child(assets.path() / "resources/levels/uroven002.json", "level/start_marker", c.x, c.y);
    mnau::app::LevelSnapshot held(2, assets.path());
    ASSERT_NE(held.level_object(), nullptr);
    EXPECT_EQ(mnau::app::start_hidden_by_interface(*held.level_object()), c.hidden) << c.x << ", " << c.y;
  }
}
