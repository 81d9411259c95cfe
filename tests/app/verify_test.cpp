// The level verifier catches a broken layout and says why, on a copy of the assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/verify.h"
#include "headless_game.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Moves the named child of a level file to a new position.
void move_child(const fs::path& file, const std::string& name, float x, float y) {
  json j = json::parse(std::ifstream(file));
  for (json& c : j["children"])
    if (c.value("name", "") == name) c["position"] = {x, y};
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
      {"food out of reach", [](const fs::path& f) { move_child(f, "jedlo", 30, 0); }, "\"jedlo\" is outside the frame"},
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
