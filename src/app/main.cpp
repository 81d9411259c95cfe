// mnau: the game. Without --headless it opens a window; with --headless it runs fixed
// frames as fast as possible (tests, tools, autoplay).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "app/host.h"
#include "platform/engine/content_error.h"

int main(int argc, char** argv) {
  mnau::app::HostOptions opt;
  CLI::App cli{"Mnau - draw lines, feed the cat"};
  cli.add_flag("--headless", opt.headless, "Run without a window or audio device, in fixed frames of 1/60 s");
  std::optional<double> seconds;
  std::optional<long> frames;
  std::optional<int> level;
  std::string data_dir, assets_dir = opt.assets_dir.string(), screenshot;
  cli.add_option("--seconds", seconds, "Stop after this much game time")->check(CLI::NonNegativeNumber);
  cli.add_option("--frames", frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--seed", opt.seed, "Seed of the random generator");
  cli.add_option("--data-dir", data_dir, "Folder for saved progress (default: the user's data folder)");
  cli.add_option("--assets", assets_dir, "Folder of the game's assets");
  cli.add_option("--level", level, "Start the game scene at this level (0 = main menu)")->check(CLI::Range(0, 600));
  cli.add_option("--screenshot", screenshot, "Write what the player sees to this PNG file");
  cli.add_option("--at", opt.screenshot_at, "Game time in seconds of the screenshot (default: the end)");
  CLI11_PARSE(cli, argc, argv);
  opt.seconds = seconds;
  opt.frames = frames;
  opt.level = level;
  opt.data_dir = data_dir;
  opt.assets_dir = assets_dir;
  opt.screenshot = screenshot;

  try {
    mnau::app::Host host(opt);
    return host.run();
  } catch (const mnau::platform::ContentError& e) {
    std::fprintf(stderr, "mnau: %s\n", e.what());
    return 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mnau: %s\n", e.what());
    return 2;
  }
}
