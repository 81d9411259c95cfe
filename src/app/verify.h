#pragma once
// `mnau verify`: every level of a range loaded through the real game scene (headless,
// nothing drawn) and played through the real pointer path:
//   - its layout's content contract (start marker with its settings, both corners
//     framing the level's objects, the food of its block and the start marker inside
//     the frame, a hint for layouts 4-200);
//   - the stored solution must win with three stars;
//   - the hint lines (levels 1-3: the solution) must win;
//   - a dot in a harmless place, which only releases the cat, must not win in 20 s;
//   - with robust: ten seeded perturbations of the solution, every point moved up to
//     0.15 units; at least eight must win;
//   - with difficulty (and always with a report): the level's difficulty figure, in
//     every block (app/difficulty.h).
// Every play ends at the level's outcome, at its time limit, or once nothing in the level
// can move any more. Levels run in a pool of worker processes (the game's state is
// process-wide), each taking its share of levels one after the other; the plays of a
// level continue from one load of it (app/level_snapshot.h).
// The report folder gets verify.csv, difficulty.png (the figure by layout number, a series per block) and
// contact_sheet.png (the layouts' thumbnails with their numbers).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/difficulty.h"

namespace mnau::app {

struct VerifyOptions {
  int first = 1, last = 600;  // the level range, inclusive
  int jobs = 0;               // worker processes; 0: one per core
  bool robust = false;
  bool difficulty = false;           // measure the difficulty figure (implied by a report)
  std::filesystem::path report_dir;  // CSV (and the workers' logs) here when set
  std::filesystem::path assets_dir;
  std::filesystem::path solutions_dir;
};

struct LevelVerdict {
  int level = 0;
  bool has_layout = true;
  bool ok = true;
  std::string solution, hint, dot, robust;  // "won 3*", "lost 4.2 s", ... ("-" when not run)
  double seconds = 0;                        // of game time, all plays together
  std::vector<std::string> failures;         // why, one reason each
  std::optional<Difficulty> difficulty;      // measured when asked for and the solution won
};

// Parses "A-B" or "A" into the range; throws std::invalid_argument.
void parse_level_range(const std::string& text, VerifyOptions& options);

// The same for layouts: 1 <= A <= B <= 200.
void parse_layout_range(const std::string& text, int& first, int& last);

class Host;

// Verifies levels one after the other from one read of the game's content: each level
// runs in a copy of this process (a fork) started from a host that has read it
// (snapshot_host), so only the level's own file is read again.
class LevelVerifier {
 public:
  explicit LevelVerifier(VerifyOptions options);
  ~LevelVerifier();
  LevelVerifier(const LevelVerifier&) = delete;
  LevelVerifier& operator=(const LevelVerifier&) = delete;
  LevelVerdict verify(int level);

 private:
  VerifyOptions options_;
  std::unique_ptr<Host> host_;  // nullptr: none could be made; each level makes its own
};

// Verifies one level in this process.
LevelVerdict verify_level(int level, const VerifyOptions& options);

// Runs the whole range, prints a row per level and a summary, writes the CSV.
// Returns 0 when every level with a layout passed, 1 otherwise.
int run_verify(const VerifyOptions& options);

}  // namespace mnau::app
