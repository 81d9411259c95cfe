// A second copy of the game on a data folder that a running copy holds: it says so in
// one line, exits non-zero and leaves the saved progress exactly as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/composition.h"
#include "core/menu.h"
#include "headless_game.h"
#include "platform/store/key_value_store.h"

using namespace mnau;

namespace {

struct Outcome {
  int code;
  std::string output;
};

Outcome run(const std::string& args) {
  std::string cmd = std::string(MNAU_BINARY) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) out += buf.data();
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string bytes_of(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SecondCopy, RefusesToStartAndNeverWritesTheHeldProgress) {
  test::TempDir dir;
  const auto file = dir.path() / platform::kStoreFileName;
  game::reset_game_state();
  {
    // The first copy, on its menu: levels up to 5 open.
    test::HeadlessGame::Options o;
    o.level = 0;
    o.data_dir = dir.path();
    test::HeadlessGame first(o);
    first.frames(5);
    game::_menu::levelka = 5;
    game::_menu::uloz_hru();
    const std::string saved = bytes_of(file);

    // The second copy would win level 1 and save what it read at its start.
    Outcome second = run("--headless --data-dir " + dir.path().string() + " --level 1 --autoplay");
    EXPECT_EQ(second.code, 4) << second.output;
    EXPECT_EQ(std::count(second.output.begin(), second.output.end(), '\n'), 1) << second.output;
    EXPECT_NE(second.output.find("in use by another copy of the game"), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("\"outcome\""), std::string::npos) << "it never played";
    EXPECT_EQ(bytes_of(file), saved);
  }

  // With the first copy closed, the folder is free and holds the first copy's progress.
  Outcome later = run("--headless --data-dir " + dir.path().string() + " --level 1 --autoplay");
  EXPECT_EQ(later.code, 0) << later.output;
  EXPECT_EQ(platform::KeyValueStore(file).get_int("levelka"), 5);
}

}  // namespace
