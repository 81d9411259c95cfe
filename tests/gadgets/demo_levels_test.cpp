// The gadgets' demo layouts (levels 21-26, and 221-226, 421-426 with two and three food
// items) played by the game binary through the real pointer path: each is won by its
// stored solution in all three blocks and not by a plausible wrong stroke.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "headless_game.h"

using namespace mnau;

namespace {

nlohmann::json play(const std::string& args) {
  static test::TempDir data;
  std::string cmd = std::string(MNAU_BINARY) + " --headless --data-dir " + data.path().string() + " " + args +
                    " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  std::string out;
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), buf.size(), p)) out += buf.data();
  pclose(p);
  size_t end = out.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  size_t start = out.rfind('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  return nlohmann::json::parse(out.substr(start, end - start + 1), nullptr, false);
}

struct Demo {
  int layout;
  const char* gadget;
  const char* wrong;         // a stroke a player might try first
  const char* wrong_result;  // how it ends ("lost", or "undecided": the cat is stuck)
};

const Demo kDemos[] = {
    {21, "laser", "-2.6,1.0;0.5,-3.0", "lost"},                 // drops the cat into the pit, onto the beam
    {22, "water drain", "-2.6,1.0;-0.8,-3.8", "lost"},          // short of the stand, out of the level
    {23, "pusher", "-6.6,-1.7;-3.0,-4.3", "lost"},               // short of the pusher, into the pit
    {24, "yarn-ball spawner", "-1.0,2.0;2.5,-0.5", "lost"},      // short of the bank, into the pit the balls fall through
    {25, "sweeper", "-2.6,1.0;-0.6,-3.0", "lost"},               // into the sweeper's valley, where the cat is lost
    {26, "collision filter", "-2.6,1.0;0.5,-3.0", "lost"},       // short of the stand, out of the level
};

class DemoLayout : public testing::TestWithParam<Demo> {};

TEST_P(DemoLayout, WonByItsSolutionInAllThreeBlocksAndNotByAWrongStroke) {
  const Demo& d = GetParam();
  for (int level : {d.layout, d.layout + 200, d.layout + 400}) {
    auto won = play("--level " + std::to_string(level) + " --autoplay --seconds 30");
    EXPECT_EQ(won["outcome"], "won") << d.gadget << " level " << level << ": " << won.dump();
    auto wrong = play("--level " + std::to_string(level) + " --draw='" + d.wrong + "' --seconds 20");
    EXPECT_EQ(wrong["outcome"], d.wrong_result) << d.gadget << " level " << level << ": " << wrong.dump();
  }
  auto dot = play("--level " + std::to_string(d.layout) + " --tap=8,4.5 --seconds 12");
  EXPECT_NE(dot["outcome"], "won") << d.gadget << ": a dot in the sky solves nothing";
}

TEST_P(DemoLayout, ItsHintIsItsStoredSolution) {
  const Demo& d = GetParam();
  char num[4];
  std::snprintf(num, sizeof num, "%03d", d.layout);
  auto level = nlohmann::json::parse(std::ifstream(std::string(MNAU_TEST_ASSETS) + "/resources/levels/uroven" + num + ".json"));
  auto solution = nlohmann::json::parse(std::ifstream(std::string(MNAU_SOLUTIONS) + "/" + num + ".json"));
  nlohmann::json hint_strokes = nlohmann::json::array();
  for (const auto& child : level["children"])
    if (child.value("name", "") == "hint")
      for (const auto& line : child["children"]) hint_strokes.push_back(line["components"][0]["vertices"]);
  EXPECT_EQ(hint_strokes, solution["strokes"]) << num;
}

INSTANTIATE_TEST_SUITE_P(Gadgets, DemoLayout, testing::ValuesIn(kDemos),
                         [](const auto& info) { return "level" + std::to_string(info.param.layout); });

}  // namespace
