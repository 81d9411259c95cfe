// The game binary as a player or a tool starts it.
#include <gtest/gtest.h>

#include <string>

#include "game_binary.h"
#include "headless_game.h"

namespace {

using Outcome = mnau::test::BinaryRun;

// The binary runs as a separate process through run, which puts its error output into the same
// text as its normal output, and the tests judge the exit code and that text. The env argument
// goes in front of the command and can be a whole prefix such as "env -u DISPLAY" or "timeout 60".
// Faulty options are rows of a table checked by one parameterised test. The last test starts no
// process: it drives a HeadlessGame directly, to check that its pointer calls arrive as input.
Outcome run(const std::string& args, const std::string& env = "") {
  return mnau::test::run_game_binary(args, mnau::test::Errors::with_output, env);
}

TEST(CommandLine, HeadlessRunExitsCleanly) {
  mnau::test::TempDir data;
  Outcome r = run("--headless --seconds 2 --data-dir " + data.path().string());
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(CommandLine, HelpListsTheOptions) {
  Outcome r = run("--help");
  EXPECT_EQ(r.exit_code, 0);
  for (const char* opt : {"--headless", "--seconds", "--frames", "--seed", "--data-dir", "--assets", "--level", "--after-outcome", "--help"})
    EXPECT_NE(r.output.find(opt), std::string::npos) << opt;
}

TEST(CommandLine, NoDisplayGivesOneLineHint) {
  // Removing these variables makes the run independent of the machine: on a desktop the game would
  // otherwise find a display and start.
  Outcome r = run("--frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_NE(r.exit_code, 0);
  // Compared whole, so a further line from a library would fail the test too.
  EXPECT_EQ(r.output, "mnau: no display available; run with --headless\n");
}

TEST(CommandLine, BadOptionsAreRefused) {
  EXPECT_NE(run("--level 601 --headless").exit_code, 0);
  EXPECT_NE(run("--headless --assets /nonexistent --frames 1").exit_code, 0);
}

struct BadCommandLine {
  const char* args;
  // Only the part that matters: "--seconds: '1e30'" names the option and the value and leaves the
  // rest of the sentence open.
  const char* message;  // part of what the player is told
};

class BadCommandLines : public ::testing::TestWithParam<BadCommandLine> {};

// Each is refused (or fails) at once with a line naming what is wrong, never a run
// that does not end or claims a success.
TEST_P(BadCommandLines, AreRefusedWithAClearMessage) {
  mnau::test::TempDir data;
  // The row's own options come last, after those shared by all rows. Values with a ';' are quoted
  // in the rows, because a shell would end the command there.
  Outcome r = run(std::string("--headless --data-dir ") + data.path().string() + " " + GetParam().args,
                  "timeout 60");
  EXPECT_NE(r.exit_code, 0) << r.output;
  // timeout returns 124 for a run it had to stop, which the check for a non-zero code alone would
  // accept as a refusal.
  EXPECT_NE(r.exit_code, 124) << "timed out";
  EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("screenshot written"), std::string::npos) << r.output;
}

// Each row has one fault and is otherwise complete, hence the --level and --tap beside a bad
// --draw-speed. "1e30" is refused even though --frames 10 would end the run. For points, 1e39 does
// not fit a float and counts as no number, while -300 is a number but out of range. /dev/full can
// be opened and fails only on writing; /proc/none/x.png cannot be created at all.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadCommandLines,
    ::testing::Values(BadCommandLine{"--seconds nan", "--seconds: 'nan' is not a number in [0, 1e+06]"},
                      BadCommandLine{"--seconds inf", "--seconds: 'inf'"},
                      BadCommandLine{"--seconds 1e30 --frames 10", "--seconds: '1e30'"},
                      BadCommandLine{"--seconds -1", "--seconds: '-1'"},
                      BadCommandLine{"--frames -1", "--frames"},
                      BadCommandLine{"--frames 1e30", "--frames"},
                      BadCommandLine{"--at nan --screenshot x.png", "--at: 'nan'"},
                      BadCommandLine{"--level 1 --tap=0,0 --draw-speed 1e-7", "--draw-speed: '1e-7'"},
                      BadCommandLine{"--level 1 --tap=0,0 --draw-speed 0", "--draw-speed: '0'"},
                      BadCommandLine{"--level 1 --tap=0,0 --draw-speed nan", "--draw-speed: 'nan'"},
                      BadCommandLine{"--level 1 --tap=0,0 --after-outcome nan", "--after-outcome: 'nan'"},
                      BadCommandLine{"--level 1 --tap=0,0 --after-outcome -2", "--after-outcome: '-2'"},
                      BadCommandLine{"--frames 5 --after-outcome 2", "--after-outcome needs --draw"},
                      BadCommandLine{"--level 1 --draw='nan,0;1,1'", "'nan' in \"nan,0;1,1\" is not a number"},
                      BadCommandLine{"--level 1 --draw='1e39,0;1,1'", "'1e39' in \"1e39,0;1,1\" is not a number"},
                      BadCommandLine{"--level 1 --tap=0,-300", "'-300' in \"0,-300\" is out of range"},
                      BadCommandLine{"--level 1 --tap=0,inf", "'inf' in \"0,inf\" is not a number"},
                      BadCommandLine{"--level 1 --tap='0,0;1,1'", "\"0,0;1,1\" is not one point x,y"},
                      BadCommandLine{"--frames 3 --screenshot /dev/full", "cannot write the screenshot /dev/full"},
                      BadCommandLine{"--frames 3 --screenshot /proc/none/x.png", "the screenshot /proc/none/x.png was not written"}));

TEST(Harness, DrivesThePointerThroughTheEventPath) {
  mnau::test::HeadlessGame game;
  game.frames(2);
  auto& input = game.engine().input();
  // Points are given in world units but the input reports screen pixels, so the expected position
  // goes through world_to_screen. The press is seen only once a frame has run.
  game.pointer_down({1, 1});
  game.frames(1);
  EXPECT_TRUE(input.pointer_went_down());
  EXPECT_TRUE(input.pointer_is_down());
  auto p = input.pointer_position();
  auto expected = game.world_to_screen({1, 1});
  EXPECT_NEAR(p.x, expected.x, 1.0f);
  EXPECT_NEAR(p.y, expected.y, 1.0f);
  // went_down holds for the one frame of the press, while is_down stays true until the release.
  game.frames(1);
  EXPECT_FALSE(input.pointer_went_down());
  EXPECT_TRUE(input.pointer_is_down());
  game.pointer_up({2, 1});
  game.frames(1);
  EXPECT_TRUE(input.pointer_went_up());
  EXPECT_FALSE(input.pointer_is_down());
}

}  // namespace
