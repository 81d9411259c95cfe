// The game binary as a player or a tool starts it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "headless_game.h"

namespace {

struct Outcome {
  int code;
  std::string output;
};

Outcome run(const std::string& args, const std::string& env = "") {
  std::string cmd = env + " " + MNAU_BINARY + std::string(" ") + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) out += buf.data();
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(CommandLine, HeadlessRunExitsCleanly) {
  mnau::test::TempDir data;
  Outcome r = run("--headless --seconds 2 --data-dir " + data.path().string());
  EXPECT_EQ(r.code, 0) << r.output;
}

TEST(CommandLine, HelpListsTheOptions) {
  Outcome r = run("--help");
  EXPECT_EQ(r.code, 0);
  for (const char* opt : {"--headless", "--seconds", "--frames", "--seed", "--data-dir", "--assets", "--level", "--after-outcome", "--help"})
    EXPECT_NE(r.output.find(opt), std::string::npos) << opt;
}

TEST(CommandLine, NoDisplayGivesOneLineHint) {
  Outcome r = run("--frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_NE(r.code, 0);
  EXPECT_EQ(r.output, "mnau: no display available; run with --headless\n");
}

TEST(CommandLine, BadOptionsAreRefused) {
  EXPECT_NE(run("--level 601 --headless").code, 0);
  EXPECT_NE(run("--headless --assets /nonexistent --frames 1").code, 0);
}

TEST(Harness, DrivesThePointerThroughTheEventPath) {
  mnau::test::HeadlessGame game;
  game.frames(2);
  auto& input = game.engine().input();
  game.pointer_down({1, 1});
  game.frames(1);
  EXPECT_TRUE(input.pointer_went_down());
  EXPECT_TRUE(input.pointer_is_down());
  auto p = input.pointer_position();
  auto expected = game.world_to_screen({1, 1});
  EXPECT_NEAR(p.x, expected.x, 1.0f);
  EXPECT_NEAR(p.y, expected.y, 1.0f);
  game.frames(1);
  EXPECT_FALSE(input.pointer_went_down());
  EXPECT_TRUE(input.pointer_is_down());
  game.pointer_up({2, 1});
  game.frames(1);
  EXPECT_TRUE(input.pointer_went_up());
  EXPECT_FALSE(input.pointer_is_down());
}

}  // namespace
