#pragma once
// One play of a level through the real game scene, headless and in this process: a
// fresh player, the strokes drawn through the real pointer path, until the level is
// decided or the time runs out. The level tools (verify, solve, tune) are built on it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/host.h"

namespace mnau::app {

struct PlayOptions {
  std::filesystem::path assets_dir;
  double seconds = 40;  // of game time
  // The level's ink budget does not cut the strokes short: the play measures how much
  // ink they take, whatever the table gives the level.
  bool unlimited_ink = false;
};

struct Play {
  AutoplayResult result;
  int ink_used = 0;  // units charged, one per appended vertex
  bool won_three_stars() const { return result.outcome == "won" && result.stars == 3; }
};

// A headless host at the level for one play as a fresh player: the game's state is
// reset and the saved progress lives in a scratch folder removed with the host.
class PlayHost {
 public:
  PlayHost(int level, double seconds, const std::filesystem::path& assets_dir);
  ~PlayHost();
  PlayHost(const PlayHost&) = delete;
  PlayHost& operator=(const PlayHost&) = delete;
  Host& host() { return *host_; }

 private:
  std::filesystem::path data_dir_;
  std::unique_ptr<Host> host_;
};

// The game's state is process-wide: plays run one after the other in a process.
Play play_level(int level, std::vector<Stroke> strokes, const PlayOptions& options);

// "won 3*", "lost 4.2 s", "undecided 40.0 s".
std::string describe(const AutoplayResult& r);

// The robustness check of a solution: kRobustPlays copies, every point moved by up to
// kPerturbation units in a random direction, seeded per level; kRobustWins must win.
inline constexpr int kRobustPlays = 10, kRobustWins = 8;
inline constexpr float kPerturbation = 0.15f;
inline uint32_t robust_seed(int level, int play) { return static_cast<uint32_t>(level * 100 + play); }

// Every point moved by up to `radius` units in a random direction, seeded.
std::vector<Stroke> perturbed(const std::vector<Stroke>& strokes, uint32_t seed, float radius = kPerturbation);

}  // namespace mnau::app
