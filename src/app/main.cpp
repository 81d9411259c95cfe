// mnau: the game. Without --headless it opens a window; with --headless it runs fixed
// frames as fast as possible (tests, tools, autoplay).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <functional>

#include "app/autoplay.h"
#include "app/host.h"
#include "app/number_check.h"
#include "app/similarity.h"
#include "app/solve.h"
#include "app/start_trace.h"
#include "app/tune.h"
#include "app/verify.h"
#include "core/level_numbers.h"
#include "platform/engine/content_error.h"
#include "platform/store/data_folder_lock.h"

namespace {

// A level tool's failure: bad content exits with 3, anything else that stopped it with 1.
int run_level_tool(const char* name, const std::function<int()>& tool) {
  // Handlers are tried in order, so the one for ContentError must stay ahead of the general one to
  // keep its own exit code.
  try {
    return tool();
  } catch (const mnau::platform::ContentError& e) {
    std::fprintf(stderr, "mnau %s: %s\n", name, e.what());
    return 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mnau %s: %s\n", name, e.what());
    return 1;
  }
}

// A level tool's --levels as layouts (left as they are when empty); false, with the
// reason printed, when the text is no range.
bool layout_range(const char* tool, const std::string& text, int& first, int& last) {
  try {
    // An empty text skips the parse, so first and last keep the defaults of the tool's option
    // struct. The callers turn false into exit 2, as for any other usage error.
    if (!text.empty()) mnau::app::parse_layout_range(text, first, last);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mnau %s: %s\n", tool, e.what());
    return false;
  }
}

}  // namespace

// All options of the game and its subcommands are declared first and parsed in one go; the rest
// picks one path: a level tool, an autoplay or a plain run of the host. Exit codes set here: 2 for
// a refused command line or a general failure of the game or of verify, 3 for bad content, 4 for a
// data folder in use. The other tools give 1 for a general failure.
int main(int argc, char** argv) {
  mnau::app::trace_start("main");
  mnau::app::HostOptions opt;
  CLI::App cli{"Mnau - draw lines, feed the cat"};
  cli.add_flag("--headless", opt.headless, "Run without a window or audio device, in fixed frames of 1/60 s");
  // Optionals keep "not given" apart from zero: --level 0 asks for the main menu and --frames 0 is
  // a limit, while an absent option leaves the value empty.
  std::optional<double> seconds;
  std::optional<long> frames;
  std::optional<int> level;
  // Paths are read as strings and copied over after the parse. assets_dir starts from the host's
  // default, so the copy changes nothing when --assets is absent.
  std::string data_dir, assets_dir = opt.assets_dir.string(), screenshot;
  const CLI::Validator run_time = mnau::app::finite_in(0, mnau::app::kMaxRunSeconds);
  cli.add_option("--seconds", seconds, "Stop after this much game time (with --frames: the earlier)")
      ->check(run_time);
  cli.add_option("--frames", frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--seed", opt.seed, "Seed of the random generator");
  cli.add_option("--data-dir", data_dir, "Folder for saved progress (default: the user's data folder)");
  cli.add_option("--assets", assets_dir, "Folder of the game's assets");
  cli.add_option("--level", level, "Start the game scene at this level (0 = main menu)")->check(CLI::Range(0, mnau::game::kLevelCount));
  cli.add_option("--screenshot", screenshot, "Write what the player sees to this PNG file");
  cli.add_option("--at", opt.screenshot_at, "Game time in seconds of the screenshot (default: the end)")
      ->check(run_time);
  // Autoplay: strokes in the order given; a tap is a one-point stroke.
  std::vector<mnau::app::Stroke> strokes;
  std::string stroke_error;
  // Both stroke options append to the same list through this helper. An invalid_argument is kept
  // instead of passing through CLI11, and only the first one is reported, after the parse. The
  // auto parameter lets parse_stroke and parse_tap share the code.
  auto add_stroke = [&](const std::string& text, auto parse) {
    try {
      strokes.push_back(parse(text));
    } catch (const std::invalid_argument& e) {
      if (stroke_error.empty()) stroke_error = e.what();
    }
  };
  bool autoplay = false;
  std::string solutions = MNAU_DEFAULT_SOLUTIONS;
  // Headless frames last 1/60 s, so the default of 0.25 units a frame moves the pointer 15 units a
  // second.
  float draw_speed = 0.25f;
  // trigger_on_parse runs the callback at each occurrence, so strokes keep the order of the
  // command line across both options: --draw A --tap B --draw C gives A, B, C, where callbacks run
  // after the parse would group them by option. Without allow_extra_args(false) a vector option
  // could also take the plain words that follow its value.
  cli.add_option_function<std::vector<std::string>>(
         "--draw",
         [&](const std::vector<std::string>& v) {
           for (const auto& s : v) add_stroke(s, mnau::app::parse_stroke);
         },
         "Draw a stroke through world points \"x,y;x,y;...\" (repeatable)")
      ->trigger_on_parse()
      ->allow_extra_args(false);
  cli.add_option_function<std::vector<std::string>>(
         "--tap",
         [&](const std::vector<std::string>& v) {
           for (const auto& s : v) add_stroke(s, mnau::app::parse_tap);
         },
         "Tap at the world point \"x,y\" (repeatable)")
      ->trigger_on_parse()
      ->allow_extra_args(false);
  cli.add_flag("--no-ads", opt.no_ads, "No advertising: no banner or interstitial, hints are free");
  cli.add_flag("--autoplay", autoplay, "Draw the level's stored solution (or its hint)");
  cli.add_option("--solutions", solutions, "Folder of stored solutions NNN.json");
  cli.add_option("--draw-speed", draw_speed, "Pointer travel per frame while drawing, in world units")
      ->check(mnau::app::finite_in(mnau::app::kMinDrawSpeed, mnau::app::kMaxDrawSpeed));
  cli.add_option("--after-outcome", opt.after_outcome,
                 "Keep an autoplay going this many seconds after the level is won or lost "
                 "(result screen, hop and righting); --screenshot then shows its end")
      ->check(run_time);
  // mnau verify: the level checks of the content (see app/verify.h).
  mnau::app::VerifyOptions verify;
  std::string verify_levels, verify_report;
  CLI::App* verify_cmd = cli.add_subcommand("verify", "Play every level of a range through the real game and check it");
  // An option the subcommand does not know goes to the parent, so --assets and --solutions also
  // work behind the subcommand's name.
  verify_cmd->fallthrough();
  verify_cmd->add_option("--levels", verify_levels, "Levels A-B or A (default: 1-600; levels without a layout are skipped)");
  verify_cmd->add_option("--jobs", verify.jobs, "Worker processes (default: one per core)")->check(CLI::Range(1, 256));
  verify_cmd->add_option("--report", verify_report, "Folder for verify.csv, difficulty.png, contact_sheet.png and the workers' logs");
  verify_cmd->add_flag("--robust", verify.robust, "Also play ten perturbed copies of each solution (eight must win)");
  verify_cmd->add_flag("--difficulty", verify.difficulty,
                       "Measure each layout's difficulty (first tries that win, the solution's tolerance, ink and strokes); implied by --report");
  // mnau tune: star thresholds and ink rows from the stored solutions (see app/tune.h).
  mnau::app::TuneOptions tune;
  std::string tune_levels;
  CLI::App* tune_cmd = cli.add_subcommand(
      "tune", "Derive the star thresholds and ink-table rows of layouts from their stored solutions");
  tune_cmd->fallthrough();
  tune_cmd->add_option("--levels", tune_levels, "Layouts A-B or A (default: 1-200; those without a level file are skipped)");
  tune_cmd->add_option("--jobs", tune.jobs, "Worker processes (default: one per core)")->check(CLI::Range(1, 256));
  tune_cmd->add_flag("--write", tune.write, "Store the rows in the ink table and the thresholds in the level files");
  // mnau solve: the cheapest robust solution of a layout the search finds (see app/solve.h).
  mnau::app::SolveOptions solve;
  CLI::App* solve_cmd = cli.add_subcommand("solve", "Search strokes that win a layout robustly, cheapest first");
  // The subcommand's own options are matched first: behind solve, --level and --seed fill the
  // fields of solve, while --assets falls through to the game's options.
  solve_cmd->fallthrough();
  // Required only when solve is on the command line. The range starts at 1, as 0 stands for the
  // main menu.
  solve_cmd->add_option("--level", solve.level, "The level (1-600) whose layout is solved")
      ->required()
      ->check(CLI::Range(1, mnau::game::kLevelCount));
  solve_cmd->add_option("--block", solve.block, "Search in block 1-3 (default: the level's); all three must win")
      ->check(CLI::Range(1, 3));
  solve_cmd->add_option("--seed", solve.seed, "Seed of the candidates' jitter (default 1)");
  solve_cmd->add_option("--jobs", solve.jobs, "Worker processes (default: one per core)")->check(CLI::Range(1, 256));
  solve_cmd->add_option("--plays", solve.max_plays, "Search budget in level plays (default 1500)")
      ->check(CLI::Range(40, 1000000));
  solve_cmd->add_flag("--write", solve.write, "Store the solution as NNN.json in the solutions folder");
  // mnau similar: how alike the layouts are, pair by pair (see app/similarity.h).
  mnau::app::SimilarityOptions similar;
  std::string similar_levels, similar_report;
  CLI::App* similar_cmd = cli.add_subcommand("similar", "Compare every pair of layouts by their objects and flag those alike");
  similar_cmd->fallthrough();
  similar_cmd->add_option("--levels", similar_levels, "Layouts A-B or A (default: 1-200; those without a level file are skipped)");
  similar_cmd->add_option("--show", similar.show, "Pairs to print and draw at least (default 12)")->check(CLI::Range(0, 20000));
  similar_cmd->add_option("--report", similar_report, "Folder for similarity.csv and similar_pairs.png");
  try {
    // Fills the variables bound above and runs the stroke callbacks, so they hold nothing but
    // defaults before this point. A failed check or an unknown option throws.
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help is a success; every other refusal of the command line is a usage error (2).
    return cli.exit(e) == 0 ? 0 : 2;
  }
  // A subcommand tests true once the parse has met it. Each of the four branches returns, so a
  // level tool does not reach the stroke checks or the Host below.
  if (*solve_cmd) {
    solve.assets_dir = assets_dir;
    solve.solutions_dir = solutions;
    return run_level_tool("solve", [&] { return mnau::app::run_solve(solve); });
  }
  if (*similar_cmd) {
    // Checked before the tool starts, so that a bad range counts as a usage error (2) and not as a
    // stopped tool (1).
    if (!layout_range("similar", similar_levels, similar.first, similar.last)) return 2;
    similar.assets_dir = assets_dir;
    similar.report_dir = similar_report;
    return run_level_tool("similar", [&] { return mnau::app::run_similarity(similar); });
  }
  if (*tune_cmd) {
    if (!layout_range("tune", tune_levels, tune.first, tune.last)) return 2;
    tune.assets_dir = assets_dir;
    tune.solutions_dir = solutions;
    return run_level_tool("tune", [&] { return mnau::app::run_tune(tune); });
  }
  if (*verify_cmd) {
    try {
      if (!verify_levels.empty()) mnau::app::parse_level_range(verify_levels, verify);
      verify.assets_dir = assets_dir;
      verify.solutions_dir = solutions;
      verify.report_dir = verify_report;
      return mnau::app::run_verify(verify);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "mnau verify: %s\n", e.what());
      return 2;
    }
  }
  bool autoplaying = autoplay || !strokes.empty() || !stroke_error.empty();
  if (!stroke_error.empty()) {
    std::fprintf(stderr, "mnau: --draw/--tap: %s\n", stroke_error.c_str());
    return 2;
  }
  // Asks whether a level was given, not which one; *level below relies on this check.
  if (autoplaying && !level) {
    std::fprintf(stderr, "mnau: --draw, --tap and --autoplay need --level\n");
    return 2;
  }
  if (opt.after_outcome > 0 && !autoplaying) {
    std::fprintf(stderr, "mnau: --after-outcome needs --draw, --tap or --autoplay\n");
    return 2;
  }
  // An autoplay always ends: at the decision, or after a minute of game time.
  if (autoplaying && !seconds && !frames) seconds = 60;
  // Copied only after the checks, with the one-minute limit already in place for an autoplay given
  // neither --seconds nor --frames: 3600 frames of 1/60 s.
  opt.seconds = seconds;
  opt.frames = frames;
  opt.level = level;
  opt.data_dir = data_dir;
  opt.assets_dir = assets_dir;
  opt.screenshot = screenshot;

  try {
    // Built inside the try, so that an exception from the constructor also ends in one of the exit
    // codes below.
    mnau::app::Host host(opt);
    if (autoplaying) {
      mnau::app::Autoplay::Options a;
      a.level = *level;
      // The list is given away here; autoplaying was worked out earlier and does not look at it
      // again.
      a.strokes = std::move(strokes);
      a.solution = autoplay;
      a.solutions_dir = solutions;
      a.units_per_frame = draw_speed;
      return mnau::app::run_autoplay(host, std::move(a));
    }
    return host.run();
  } catch (const mnau::platform::StoreInUse& e) {
    // Another copy of the game holds the data folder: this one starts nothing and writes nothing.
    std::fprintf(stderr, "mnau: %s\n", e.what());
    return 4;
  } catch (const mnau::platform::ContentError& e) {
    std::fprintf(stderr, "mnau: %s\n", e.what());
    return 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mnau: %s\n", e.what());
    return 2;
  }
}
