#include "app/difficulty.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <stdexcept>

#include "app/level_play.h"
#include "app/level_snapshot.h"
#include "app/solve.h"

namespace mnau::app {

namespace {

constexpr uint32_t kSeed = 20261224;
constexpr int kDirectTries = 24;  // of kSearchPlays
constexpr double kTrySeconds = 20;       // as the solver's first round: a later win is luck
constexpr double kSolutionSeconds = 40;  // as verify plays the solution

int precision_plays() { return static_cast<int>(kRadii.size()) * kPrecisionCopies; }

// Every n-th of the tries, so that a sample spans their families and sizes.
std::vector<Candidate> every_nth(std::vector<Candidate> all, int n) {
  if (static_cast<int>(all.size()) <= n) return all;
  std::vector<Candidate> out;
  for (int i = 0; i < n; ++i) out.push_back(std::move(all[all.size() * size_t(i) / size_t(n)]));
  return out;
}

// The first thing a player tries: a straight line from under the cat to each food item,
// ending just short of it, so that the cat slides into it.
std::vector<Candidate> direct_lines(const LevelGeometry& g) {
  std::mt19937 rng(kSeed);
  std::uniform_real_distribution<float> jitter(-0.15f, 0.15f);
  std::vector<Candidate> out;
  for (platform::Vec2 t : g.food) {
    const float dir = t.x >= g.cat.x ? 1.f : -1.f;
    for (float sx : {-1.2f, -0.4f, 0.4f})
      for (float sy : {1.0f, 1.6f, 2.4f})
        for (float ex : {0.2f, 0.7f, 1.4f})
          for (float ey : {-0.3f, 0.2f}) {
            platform::Vec2 s{g.cat.x + sx * dir + jitter(rng), g.cat.y - sy + jitter(rng)};
            platform::Vec2 e{t.x - ex * dir + jitter(rng), t.y + ey + jitter(rng)};
            out.push_back({"direct line", {{s, e}}});
          }
  }
  return out;
}

// The search's tries: direct lines, then the solver's families.
std::vector<Candidate> tries(const LevelGeometry& g) {
  std::vector<Candidate> out = every_nth(direct_lines(g), kDirectTries);
  for (Candidate& c : every_nth(stroke_families(g, kSeed), kSearchPlays - kDirectTries)) out.push_back(std::move(c));
  return out;
}

}  // namespace

double Difficulty::search() const {
  if (search_plays <= 0) return 1;
  return 1 - std::log1p(search_wins) / std::log1p(search_plays);
}

double Difficulty::precision() const {
  int wins = 0;
  for (int w : precision_wins) wins += w;
  return 1 - double(wins) / precision_plays();
}

double Difficulty::figure() const {
  double k = std::min(1.0, std::max(0, strokes - 1) / 2.0);
  return 10 * (0.5 * search() + 0.3 * precision() + 0.1 * std::clamp(ink_share, 0.0, 1.0) + 0.1 * k);
}

std::string Difficulty::encode() const {
  std::ostringstream o;
  o.precision(9);
  o << search_wins << ' ' << search_plays;
  for (int w : precision_wins) o << ' ' << w;
  o << ' ' << ink_share << ' ' << strokes;
  return o.str();
}

Difficulty Difficulty::decode(const std::string& text) {
  Difficulty d;
  std::istringstream in(text);
  in >> d.search_wins >> d.search_plays;
  for (int& w : d.precision_wins) in >> w;
  in >> d.ink_share >> d.strokes;
  if (!in) throw std::invalid_argument("not a difficulty: \"" + text + "\"");
  return d;
}

std::string Difficulty::csv_header() { return "search_wins,search_plays,precision_wins,solution_ink,strokes,difficulty"; }

std::string Difficulty::csv_cells() const {
  std::string wins;  // per radius, "6/6/3/1"
  for (size_t r = 0; r < kRadii.size(); ++r) wins += (r ? "/" : "") + std::to_string(precision_wins[r]);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%d,%d,%s,%.3f,%d,%.2f", search_wins, search_plays, wins.c_str(), ink_share, strokes,
                figure());
  return buf;
}

std::string Difficulty::csv_blank() { return ",,,,,"; }

Difficulty measure_difficulty(const LevelSnapshot& level, const std::vector<Stroke>& solution, double ink_share) {
  platform::Node* uroven = level.level_object();
  if (!uroven) throw std::runtime_error("the level object did not load");
  Difficulty d;
  d.ink_share = ink_share;
  d.strokes = static_cast<int>(solution.size());
  for (const Candidate& c : tries(level_geometry(*uroven))) {
    ++d.search_plays;
    d.search_wins += level.play(c.strokes, kTrySeconds).outcome == "won";
  }
  for (size_t r = 0; r < kRadii.size(); ++r)
    for (int i = 0; i < kPrecisionCopies; ++i) {
      uint32_t seed = kSeed + static_cast<uint32_t>(level.level() * 100 + int(r) * kPrecisionCopies + i);
      d.precision_wins[r] += level.play(perturbed(solution, seed, kRadii[r]), kSolutionSeconds).outcome == "won";
    }
  return d;
}

}  // namespace mnau::app
