// crash_safety: kills the game with SIGKILL at random moments while it plays levels that
// win and save, and after every kill checks the store as the next start would find it:
// it opens, passes SQLite's integrity check, and holds a whole save that never goes back
// from a win saved earlier (highest level, star strings and best scores never decrease;
// a level counts as won in all three at once).
//
//   crash_safety --mnau build/release/mnau --kills 1000 [--seed N] [--dir D]
//
// One player plays levels 1..K in order (K: the first levels with stored solutions),
// each run the newest level, until all are won; then a new player starts. Each kill
// lands at a moment drawn evenly over the duration of an unkilled run of that level,
// measured at the start. A kill that finds a problem (each is printed) counts once and
// starts a new player. Exit code 0 when no problem was found.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/key_value_store.h"
#include "core/menu.h"
#include "progress/progress.h"
#include "progress/ulozene_polia.h"

namespace fs = std::filesystem;
using namespace mnau;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  fs::path mnau, dir, solutions = MNAU_DEFAULT_SOLUTIONS;
  int kills = 20;
  unsigned seed = 1;
  double after_outcome = 1;
};

// What the store holds after a kill; nothing when no save has been made yet.
struct Saved {
  int levelka = 0;
  std::vector<std::string> hviezdy;
  std::vector<int> score;
};

// The store as the next start of the game finds it, or the reason it cannot be used.
struct Found {
  std::optional<Saved> saved;
  std::string problem;
};

Found read_store(const fs::path& data_dir) {
  fs::path file = data_dir / platform::kStoreFileName;
  if (!fs::exists(file)) return {};
  std::string check = platform::integrity_check(file);
  if (check != "ok") return {std::nullopt, "integrity check: " + check};
  platform::KeyValueStore store(file);
  if (store.moved_aside_to() || !store.persistent()) return {std::nullopt, "the store does not open"};
  if (!store.has_key(game::kluc::levelka)) return {};
  Saved s;
  s.levelka = store.get_int(game::kluc::levelka);
  s.hviezdy = game::ulozene_polia::nacitaj_string_pole(store, game::kluc::pole_hviezdy);
  s.score = game::ulozene_polia::nacitaj_int_pole(store, game::kluc::pole_score);
  return {s, ""};
}

constexpr size_t kStored = game::_menu::kStoredLevels;

bool won_in_stars(const Saved& s, int level) {
  return level <= static_cast<int>(s.hviezdy.size()) && s.hviezdy[level - 1].find('1') != std::string::npos;
}
int score_of(const Saved& s, int level) { return level <= static_cast<int>(s.score.size()) ? s.score[level - 1] : 0; }

// Problems of a save against the one found before it, for the levels 1..k this loop plays.
std::vector<std::string> compare(const std::optional<Saved>& before, const std::optional<Saved>& now, int k) {
  std::vector<std::string> out;
  if (!now) {
    if (before) out.push_back("the saved progress is gone");
    return out;
  }
  if (now->hviezdy.size() != kStored || now->score.size() != kStored)
    out.push_back("the arrays hold " + std::to_string(now->hviezdy.size()) + " and " +
                  std::to_string(now->score.size()) + " levels");
  for (int level = 1; level <= k; ++level) {
    bool stars = won_in_stars(*now, level), score = score_of(*now, level) > 0, unlocked = now->levelka > level;
    if (stars != score || stars != unlocked)
      out.push_back("level " + std::to_string(level) + " is half saved (stars " + (stars ? "won" : "none") +
                    ", best score " + std::to_string(score_of(*now, level)) + ", levelka " +
                    std::to_string(now->levelka) + ")");
  }
  if (!before) return out;
  if (now->levelka < before->levelka)
    out.push_back("levelka went back from " + std::to_string(before->levelka) + " to " + std::to_string(now->levelka));
  auto stars_of = [](const Saved& s, int level) {
    return level <= static_cast<int>(s.hviezdy.size()) ? s.hviezdy[level - 1] : std::string();
  };
  for (int level = 1; level <= k; ++level) {
    std::string was = stars_of(*before, level), is = stars_of(*now, level);
    for (size_t c = 0; c < was.size(); ++c)
      if (was[c] != '0' && (c >= is.size() || is[c] == '0'))
        out.push_back("level " + std::to_string(level) + " lost a star: " + was + " -> " + is);
    if (score_of(*now, level) < score_of(*before, level))
      out.push_back("level " + std::to_string(level) + " best score went back");
  }
  return out;
}

// One run of the game on a level; killed after `kill_after` unless it ends first.
struct Run {
  bool killed = false;  // the kill landed while the game ran
  int exit_code = -1;   // when it ended by itself
  double seconds = 0;   // how long it ran
};

Run play(const Options& o, const fs::path& data_dir, int level, std::optional<double> kill_after) {
  std::string lvl = std::to_string(level), after = std::to_string(o.after_outcome), data = data_dir.string(),
              mnau = o.mnau.string(), solutions = o.solutions.string();
  std::vector<const char*> argv = {mnau.c_str(), "--headless", "--no-ads", "--level", lvl.c_str(), "--autoplay",
                                   "--solutions", solutions.c_str(), "--after-outcome", after.c_str(),
                                   "--data-dir", data.c_str(), nullptr};
  fs::path log = data_dir.parent_path() / "last_run.log";
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execv(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  Run r;
  if (pid < 0) return r;
  int status = 0;
  bool reaped = false;
  if (kill_after) {
    std::this_thread::sleep_until(start + std::chrono::duration<double>(*kill_after));
    pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0) {
      kill(pid, SIGKILL);
      r.killed = true;
    }
    reaped = ended == pid;
  }
  if (!reaped) waitpid(pid, &status, 0);
  if (!r.killed && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return r;
}

// The first levels in a row with a stored solution (the ones autoplay wins).
int solved_levels(const fs::path& solutions) {
  int k = 0;
  while (k < 200) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.json", k + 1);
    if (!fs::exists(solutions / name)) break;
    ++k;
  }
  return k;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  CLI::App cli{"Kills the game at random moments and checks its saved progress after every kill"};
  cli.add_option("--mnau", o.mnau, "The game binary")->required()->check(CLI::ExistingFile);
  cli.add_option("--kills", o.kills, "Number of kills")->check(CLI::PositiveNumber);
  cli.add_option("--seed", o.seed, "Seed of the kill moments");
  cli.add_option("--dir", o.dir, "Work folder (default: a fresh one under the temp folder, removed at the end)");
  cli.add_option("--solutions", o.solutions, "Folder of stored solutions");
  CLI11_PARSE(cli, argc, argv);

  bool own_dir = o.dir.empty();
  if (own_dir) o.dir = fs::temp_directory_path() / ("mnau-crash-safety-" + std::to_string(getpid()));
  fs::remove_all(o.dir);
  fs::create_directories(o.dir);
  int k = std::min(solved_levels(o.solutions), 8);
  if (k == 0) {
    std::fprintf(stderr, "crash_safety: no stored solution of level 1 in %s\n", o.solutions.c_str());
    return 2;
  }

  // Unkilled runs of every level: each must win and save, and gives the span its kills
  // are spread over.
  std::vector<double> span(k + 1);
  fs::path player = o.dir / "player";
  for (int level = 1; level <= k; ++level) {
    Run r = play(o, player, level, std::nullopt);
    Found f = read_store(player);
    if (r.exit_code != 0 || !f.saved || f.saved->levelka != level + 1 || !won_in_stars(*f.saved, level)) {
      std::fprintf(stderr, "crash_safety: level %d does not win and save without a kill (exit %d%s%s; see %s)\n",
                   level, r.exit_code, f.problem.empty() ? "" : ", ", f.problem.c_str(),
                   (o.dir / "last_run.log").c_str());
      return 2;
    }
    span[level] = r.seconds;
  }

  std::mt19937 random(o.seed);
  std::optional<Saved> before;
  fs::remove_all(player);
  int landed = 0, finished = 0, players = 1, wins_saved = 0, killed_after_save = 0, problems = 0;
  std::array<int, 4> by_quarter{};
  for (int kill = 1; kill <= o.kills; ++kill) {
    int level = before ? before->levelka : 1;
    if (level > k) {  // all won: a new player
      fs::remove_all(player);
      before.reset();
      level = 1;
      ++players;
    }
    double at = std::uniform_real_distribution<double>(0, span[level])(random);
    Run r = play(o, player, level, at);
    if (r.killed) {
      ++landed;
      ++by_quarter[std::min(3, static_cast<int>(4 * at / span[level]))];
    } else {
      ++finished;
    }
    Found f = read_store(player);
    std::vector<std::string> found = compare(before, f.saved, k);
    if (!f.problem.empty()) found.insert(found.begin(), f.problem);
    if (!r.killed && r.exit_code != 0) found.push_back("the run ended by itself with exit code " + std::to_string(r.exit_code));
    for (const std::string& p : found)
      std::printf("kill %d (level %d, %.3f s of %.3f): %s\n", kill, level, at, span[level], p.c_str());
    problems += !found.empty();
    if (!found.empty()) {  // nothing sound to build on: a new player
      fs::remove_all(player);
      before.reset();
      ++players;
      continue;
    }
    if (f.saved && (!before || f.saved->levelka > before->levelka)) {
      ++wins_saved;
      killed_after_save += r.killed;
    }
    before = f.saved;
  }
  std::printf(
      "crash_safety: %d kills on levels 1-%d, %d landed while the game ran (%.0f%%; by quarter of the run %d/%d/%d/%d), "
      "%d runs ended first; %d wins saved by %d players (%d of those runs killed after the save); "
      "%d kills found a problem\n",
      o.kills, k, landed, 100.0 * landed / o.kills, by_quarter[0], by_quarter[1], by_quarter[2], by_quarter[3],
      finished, wins_saved, players, killed_after_save, problems);
  if (own_dir && problems == 0) fs::remove_all(o.dir);
  return problems == 0 ? 0 : 1;
}
