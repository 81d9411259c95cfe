#include "app/difficulty.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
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

// Where the segment a-b enters the box grown by `margin` (0-1 along it), or -1 when it
// misses the box.
float entry(platform::Vec2 a, platform::Vec2 b, const Box& box, float margin) {
  float t0 = 0, t1 = 1;
  const float from[2] = {a.x, a.y}, d[2] = {b.x - a.x, b.y - a.y};
  const float lo[2] = {box.lo.x - margin, box.lo.y - margin}, hi[2] = {box.hi.x + margin, box.hi.y + margin};
  for (int k = 0; k < 2; ++k) {
    if (std::fabs(d[k]) < 1e-6f) {
      if (from[k] < lo[k] || from[k] > hi[k]) return -1;
      continue;
    }
    float u = (lo[k] - from[k]) / d[k], v = (hi[k] - from[k]) / d[k];
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u), t1 = std::min(t1, v);
    if (t0 > t1) return -1;
  }
  return t0;
}

// The line a player draws from s to e: straight, but over the top of each wall in its
// way that is lower than where it starts (a player draws around what they see, not
// through it), or with `under`, beneath a wall that floats high enough for the cat to
// pass under it (an overhang, a roof). Walls the line can pass neither way (a ceiling,
// the wall under the food) are left in its way.
Stroke around_walls(const LevelGeometry& g, platform::Vec2 s, platform::Vec2 e, float clearance, bool under) {
  constexpr float kMargin = 0.15f, kCatRoom = 1.3f;
  const float dir = e.x >= s.x ? 1.f : -1.f;
  auto past = [&](const Box& b) { return (dir > 0 ? e.x - b.hi.x : b.lo.x - e.x) > 0.2f; };  // the end is beyond it
  Stroke line{s};
  std::vector<const Box*> passed;
  for (int detours = 0; detours < 3; ++detours) {
    const platform::Vec2 from = line.back();
    auto over = [&](const Box& b) { return b.hi.y + clearance < s.y && past(b); };
    auto below = [&](const Box& b) { return under && b.lo.y - kCatRoom > e.y && b.lo.y - kCatRoom < from.y; };
    const Box* first = nullptr;
    float first_t = 2;
    for (const Box& b : g.walls) {
      if (std::find(passed.begin(), passed.end(), &b) != passed.end()) continue;
      float t = entry(from, e, b, kMargin);
      bool passable = (over(b) || below(b)) && b.hi.x - b.lo.x < 12 && entry(e, e, b, kMargin) < 0;
      const bool ahead = (dir > 0 ? b.lo.x - from.x : from.x - b.hi.x) > -kMargin;
      if (t > 0 && t < first_t && passable && ahead && entry(s, s, b, kMargin) < 0) first = &b, first_t = t;
    }
    if (!first) break;
    passed.push_back(first);
    const float near = dir > 0 ? first->lo.x : first->hi.x, far = dir > 0 ? first->hi.x : first->lo.x;
    if (below(*first)) {
      line.push_back({near - 0.3f * dir, first->lo.y - kCatRoom});
      if (past(*first)) line.push_back({far + 0.2f * dir, first->lo.y - kCatRoom - 0.1f});
    } else {
      line.push_back({near - 0.2f * dir, first->hi.y + clearance});
      line.push_back({far + 0.2f * dir, first->hi.y + clearance});
    }
  }
  line.push_back(e);
  return line;
}

// The top of the wall a line from the cat can lean on: the highest one below the cat
// within reach of it (a stroke is a body that falls unless something holds it).
std::optional<Box> ledge_by_cat(const LevelGeometry& g) {
  std::optional<Box> best;
  for (const Box& b : g.walls) {
    float off = std::max(0.f, std::max(b.lo.x - g.cat.x, g.cat.x - b.hi.x));
    if (b.hi.y > g.cat.y - 0.3f || off > 3 || b.hi.x - b.lo.x > 12) continue;
    if (!best || b.hi.y > best->hi.y) best = b;
  }
  return best;
}

}  // namespace

std::vector<Candidate> player_lines(const LevelGeometry& g) {
  std::mt19937 rng(kSeed);
  std::uniform_real_distribution<float> jitter(-0.15f, 0.15f);
  const std::optional<Box> ledge = ledge_by_cat(g);
  std::vector<Candidate> out;
  for (platform::Vec2 t : g.food) {
    const float dir = t.x >= g.cat.x ? 1.f : -1.f;
    std::vector<platform::Vec2> starts;
    for (float sx : {-1.2f, 0.4f})
      for (float sy : {1.0f, 2.0f}) starts.push_back({g.cat.x + sx * dir, g.cat.y - sy});
    if (ledge) {
      const float edge = std::clamp(g.cat.x, ledge->lo.x + 0.2f, ledge->hi.x - 0.2f);
      for (float back : {0.f, 0.8f}) starts.push_back({edge - back * dir, ledge->hi.y + 0.25f});
    }
    for (platform::Vec2 start : starts)
      for (float ex : {0.2f, 0.7f, 1.4f})
        for (float ey : {-0.3f, 0.2f}) {
          platform::Vec2 s{start.x + jitter(rng), start.y + jitter(rng)};
          platform::Vec2 e{t.x - ex * dir + jitter(rng), t.y + ey + jitter(rng)};
          Stroke over = around_walls(g, s, e, 0.6f + ey, false), under = around_walls(g, s, e, 0.6f + ey, true);
          if (under != over) out.push_back({"player line", {std::move(under)}});
          out.push_back({"player line", {std::move(over)}});
        }
  }
  return out;
}

namespace {

// The search's tries: the player's lines, then the solver's families.
std::vector<Candidate> tries(const LevelGeometry& g) {
  std::vector<Candidate> out = every_nth(player_lines(g), kDirectTries);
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
