#include "app/solve.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "app/level_play.h"
#include "app/level_snapshot.h"
#include "drawing/ink_table.h"
#include "app/text_file.h"
#include "app/worker_pool.h"
#include "core/level_numbers.h"
#include "core/menu.h"
#include "platform/engine/content_error.h"
#include "platform/engine/node.h"
#include "platform/physics/collider.h"
#include "core/scene_lookup.h"

namespace mnau::app {

namespace {

using platform::Node;
using platform::Vec2;

constexpr double kPlaySeconds = 40;    // as verify plays a solution
// A first-round play that has not won by then is dropped: a line that feeds the cat
// only after longer is no better than the stray dot verify allows that long.
constexpr double kScreenSeconds = 20;
constexpr double kScreenShare = 0.5;  // of the budget, at most, for the first round
constexpr float kJitter = 0.2f;      // units a seed moves a candidate's points
constexpr float kPointInset = 0.3f;  // candidate points stay this far inside the frame

int level_of(int layout, int block) { return layout + (block - 1) * game::kLayoutCount; }

// --- the level's geometry ---

Vec2 at(const Node& n) {
  platform::Vec3 p = n.position();
  return {p.x, p.y};
}

void collect_walls(Node& node, std::vector<Box>& out) {
  if (!node.active_self()) return;
  if (node.name().find("smrt") == std::string::npos)
    for (auto* box : node.get_components<platform::BoxCollider2D>()) {
      if (box->is_trigger()) continue;
      Vec2 h = box->size() * 0.5f, o = box->offset();
      Box b{{1e9f, 1e9f}, {-1e9f, -1e9f}};
      for (Vec2 c : {Vec2{-h.x, -h.y}, Vec2{h.x, -h.y}, Vec2{h.x, h.y}, Vec2{-h.x, h.y}}) {
        Vec2 w = node.transform_point(o + c);
        b.lo = {std::min(b.lo.x, w.x), std::min(b.lo.y, w.y)};
        b.hi = {std::max(b.hi.x, w.x), std::max(b.hi.y, w.y)};
      }
      out.push_back(b);
    }
  for (Node* c : node.children()) collect_walls(*c, out);
}

// "cat x y|food x y|wall x0 y0 x1 y1|frame x0 y0 x1 y1|..." (one worker's answer).
std::string encode(const LevelGeometry& g) {
  std::ostringstream o;
  o.precision(9);
  o << "cat " << g.cat.x << ' ' << g.cat.y;
  for (Vec2 f : g.food) o << "|food " << f.x << ' ' << f.y;
  for (const Box& b : g.walls) o << "|wall " << b.lo.x << ' ' << b.lo.y << ' ' << b.hi.x << ' ' << b.hi.y;
  o << "|frame " << g.frame.lo.x << ' ' << g.frame.lo.y << ' ' << g.frame.hi.x << ' ' << g.frame.hi.y;
  return o.str();
}

LevelGeometry decode(const std::string& text) {
  LevelGeometry g;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, '|');) {
    std::istringstream p(part);
    std::string what;
    p >> what;
    if (what == "cat") p >> g.cat.x >> g.cat.y;
    else if (what == "food") g.food.emplace_back(), p >> g.food.back().x >> g.food.back().y;
    else if (what == "wall") g.walls.emplace_back(), p >> g.walls.back().lo.x >> g.walls.back().lo.y >> g.walls.back().hi.x >> g.walls.back().hi.y;
    else if (what == "frame") p >> g.frame.lo.x >> g.frame.lo.y >> g.frame.hi.x >> g.frame.hi.y;
  }
  return g;
}

// In a worker, as every play: the level of block 3 shows all three food items.
std::string inspect(int layout, const std::filesystem::path& assets) {
  PlayHost host(level_of(layout, 3), 0.5, assets);  // the cat is placed at 0.2 s
  host.host().run();
  Node* uroven = game::_menu::akt_uroven();
  if (!uroven) return "fail the level object did not load";
  try {
    return encode(level_geometry(*uroven));
  } catch (const std::runtime_error& e) {
    return std::string("fail ") + e.what();
  }
}

// --- the families ---

// Two decimals, what the stored file holds: the strokes tested are the strokes stored.
float snap(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return std::strtof(buf, nullptr);
}

class Builder {
 public:
  Builder(const LevelGeometry& g, uint32_t seed) : g_(g), rng_(seed) {}

  void add(const char* family, std::vector<Stroke> strokes) {
    std::uniform_real_distribution<float> d(-kJitter, kJitter);
    for (Stroke& s : strokes)
      for (Vec2& p : s) {
        p.x = snap(std::clamp(p.x + d(rng_), g_.frame.lo.x + kPointInset, g_.frame.hi.x - kPointInset));
        p.y = snap(std::clamp(p.y + d(rng_), g_.frame.lo.y + kPointInset, g_.frame.hi.y - kPointInset));
      }
    out_.push_back({family, std::move(strokes)});
  }
  std::vector<Candidate> take() { return std::move(out_); }

 private:
  const LevelGeometry& g_;
  std::mt19937 rng_;
  std::vector<Candidate> out_;
};

float length(const Candidate& c) {
  float n = 0;
  for (const Stroke& s : c.strokes) {
    n += 1;  // the first vertex
    for (size_t i = 1; i < s.size(); ++i) n += 2 * Vec2::distance(s[i - 1], s[i]);  // two vertices a unit
  }
  return n;
}

// A circle of `r` around c, drawn so that it closes into a loop.
Stroke loop(Vec2 c, float r) {
  Stroke s;
  for (int i = 0; i <= 8; ++i) {
    float t = 6.2831853f * static_cast<float>(i) / 8 + 1.5707963f;
    s.push_back(c + Vec2{std::cos(t), std::sin(t)} * r);
  }
  s.back() = s.back() + Vec2{0.1f, 0};  // ends near its start, not on it
  return s;
}

// Walls by their distance from the way between the cat and the food.
std::vector<Box> walls_near(const LevelGeometry& g, Vec2 target, size_t n) {
  std::vector<Box> w = g.walls;
  float lo = std::min(g.cat.x, target.x) - 2, hi = std::max(g.cat.x, target.x) + 2;
  auto off = [&](const Box& b) { return std::max(0.f, std::max(lo - b.hi.x, b.lo.x - hi)); };
  std::stable_sort(w.begin(), w.end(), [&](const Box& a, const Box& b) { return off(a) < off(b); });
  std::erase_if(w, [&](const Box& b) { return b.hi.x - b.lo.x > 12; });  // the floor is no lever or bridge pier
  if (w.size() > n) w.resize(n);
  return w;
}

}  // namespace

LevelGeometry level_geometry(Node& uroven) {
  Node* marker = uroven.find("macka_poloha");
  Node* a = uroven.find("roh01");
  Node* b = uroven.find("roh02");
  if (!marker || !a || !b) throw std::runtime_error("the level lacks its start marker or a corner");
  LevelGeometry g;
  g.cat = at(*marker);
  for (const char* name : {"jedlo", "jedlo2", "jedlo3"})
    if (Node* f = uroven.find(name); f && f->active_in_hierarchy()) g.food.push_back(at(*f));
  if (g.food.empty()) throw std::runtime_error("the level has no food");
  Vec2 pa = at(*a), pb = at(*b);
  g.frame = {{std::min(pa.x, pb.x), std::min(pa.y, pb.y)}, {std::max(pa.x, pb.x), std::max(pa.y, pb.y)}};
  collect_walls(uroven, g.walls);
  return g;
}

std::vector<Candidate> stroke_families(const LevelGeometry& g, uint32_t seed) {
  Builder b(g, seed);
  const Vec2 c = g.cat;
  const Vec2 near = g.food.front(), far = *std::max_element(g.food.begin(), g.food.end(), [&](Vec2 a, Vec2 f) {
    return Vec2::distance(a, c) < Vec2::distance(f, c);
  });
  const float dir = near.x >= c.x ? 1.f : -1.f;  // towards the food
  std::vector<Vec2> targets{near};
  if (Vec2::distance(far, near) > 0.3f) targets.push_back(far);

  for (Vec2 t : targets) {
    // Ramps: from under the cat down to the food, some with a gentle lip to land on.
    for (float sx : {-1.4f, -0.7f, 0.f, 0.7f})
      for (float sy : {1.3f, 1.8f, 2.4f})
        for (float ex : {-2.5f, -1.2f, 0.f})
          for (float ey : {0.5f, 1.5f, 3.f}) {
            Vec2 s{c.x + sx * dir, c.y - sy}, e{t.x + ex * dir, t.y + ey};
            b.add("ramp", {{s, e}});
            if (sx == -0.7f) b.add("ramp", {{s, s + Vec2{dir, -0.15f}, e}});
          }
    // A ramp and a stop beyond the food, for a cat that would roll on past it.
    for (float sx : {-0.7f, 0.f})
      for (float ex : {-1.2f, 0.f})
        for (float ey : {0.5f, 1.5f})
          for (float d : {0.9f, 1.6f}) {
            Stroke ramp{{c.x + sx * dir, c.y - 1.8f}, {t.x + ex * dir, t.y + ey}};
            b.add("ramp and wall", {ramp, {{t.x + d * dir, t.y - 0.7f}, {t.x + d * dir, t.y + 1.5f}}});
          }
    // Walls: a stop beyond the food.
    for (float d : {0.9f, 1.6f})
      for (float h : {1.5f, 3.f}) b.add("wall", {{{t.x + d * dir, t.y - 0.7f}, {t.x + d * dir, t.y + h}}});
    // Cups: a valley the cat lands in and rolls along to the food.
    for (float x : {t.x, t.x - 1.5f * dir})
      for (float w : {2.f, 3.5f})
        for (float h : {1.f, 2.f}) {
          float y = t.y - 0.6f;
          b.add("cup", {{{x - w, y + h}, {x - w * 0.5f, y + 0.2f}, {x + w * 0.5f, y + 0.2f}, {x + w, y + h}}});
        }
    // Bridges: from one wall's top to the next one's, and from under the cat to a wall.
    std::vector<Box> piers = walls_near(g, t, 6);
    for (const Box& p : piers) {
      for (const Box& q : piers)
        if (p.hi.x < q.lo.x && q.lo.x - p.hi.x < 12 && std::fabs(p.hi.y - q.hi.y) < 4)
          b.add("bridge", {{{p.hi.x - 0.4f, p.hi.y + 0.35f}, {q.lo.x + 0.4f, q.hi.y + 0.35f}}});
      float edge = dir > 0 ? p.lo.x + 0.4f : p.hi.x - 0.4f;
      if ((edge - c.x) * dir > 0 && p.hi.y < c.y)
        b.add("bridge", {{{c.x - 0.5f * dir, c.y - 1.8f}, {edge, p.hi.y + 0.35f}}});
      // Levers: a plank across the wall's top, tipped either way.
      for (float x : {(p.lo.x + p.hi.x) / 2, dir > 0 ? p.hi.x : p.lo.x})
        for (float half : {1.5f, 2.5f})
          for (float tilt : {-0.8f, 0.8f})
            b.add("lever", {{{x - half, p.hi.y + 0.35f + tilt}, {x + half, p.hi.y + 0.35f - tilt}}});
    }
  }
  // Loops: a wheel beside or above the cat that falls and pushes.
  for (float r : {0.7f, 1.1f})
    for (Vec2 o : {Vec2{dir * (r + 0.9f), 0.2f}, Vec2{-dir * (r + 0.9f), 0.2f}, Vec2{0, r + 1.f}})
      b.add("loop", {loop(c + o, r)});
  // Taps: a dot around the cat.
  for (float dx : {-1.6f, -0.9f, 0.9f, 1.6f})
    for (float dy : {-1.2f, 0.f, 1.4f}) b.add("tap", {{c + Vec2{dx * dir, dy}}});

  // Each family cheapest first, the families taken in turn: a small budget still tries
  // every family's best guesses.
  std::vector<Candidate> all = b.take();
  std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& x) { return length(a) < length(x); });
  std::vector<std::vector<Candidate>> families;
  for (Candidate& cand : all) {
    auto f = std::find_if(families.begin(), families.end(), [&](const auto& v) { return v[0].family == cand.family; });
    if (f == families.end()) families.push_back({std::move(cand)});
    else f->push_back(std::move(cand));
  }
  std::vector<Candidate> out;
  for (size_t i = 0; out.size() < all.size(); ++i)
    for (auto& f : families)
      if (i < f.size()) out.push_back(std::move(f[i]));
  return out;
}

namespace {

constexpr int kRefineRounds = 3;

// A point `d` units from `from` towards `to` (or `to` itself when they are closer).
Vec2 towards(Vec2 from, Vec2 to, float d) {
  float len = Vec2::distance(from, to);
  return len <= d ? to : from + (to - from) * (d / len);
}

// Copies of an answer to try for a cheaper one: each stroke's ends drawn in along it,
// and the whole answer moved a little either way.
std::vector<Candidate> variants(const Candidate& c) {
  std::vector<Candidate> out;
  auto add = [&](std::vector<Stroke> strokes) {
    for (Stroke& st : strokes)
      for (Vec2& p : st) p = {snap(p.x), snap(p.y)};
    out.push_back({c.family, std::move(strokes)});
  };
  for (size_t s = 0; s < c.strokes.size(); ++s) {
    const Stroke& st = c.strokes[s];
    if (st.size() < 2) continue;
    for (float a : {0.f, 0.3f, 0.6f, 1.f})
      for (float b : {0.f, 0.3f, 0.6f, 1.f}) {
        if (a == 0 && b == 0) continue;
        std::vector<Stroke> v = c.strokes;
        v[s].front() = towards(st[0], st[1], a);
        v[s].back() = towards(st[st.size() - 1], st[st.size() - 2], b);
        add(std::move(v));
      }
  }
  for (Vec2 d : {Vec2{0.25f, 0}, Vec2{-0.25f, 0}, Vec2{0, 0.25f}, Vec2{0, -0.25f}}) {
    std::vector<Stroke> v = c.strokes;
    for (Stroke& st : v)
      for (Vec2& p : st) p += d;
    add(std::move(v));
  }
  return out;
}

// The level a worker plays from: loaded once and kept while its tasks stay on that
// level (the game's state is process-wide, so a worker holds one level at a time).
class HeldLevel {
 public:
  explicit HeldLevel(const std::filesystem::path& assets) : assets_(assets) {}
  AutoplayResult play(int level, const std::vector<Stroke>& strokes, double seconds) {
    if (!held_ || held_->level() != level) {
      held_.reset();
      held_ = std::make_unique<LevelSnapshot>(level, assets_);
    }
    return held_->play(strokes, seconds);
  }

 private:
  std::filesystem::path assets_;
  std::unique_ptr<LevelSnapshot> held_;
};

bool won_three_stars(const AutoplayResult& r) { return r.outcome == "won" && r.stars == 3; }

// One play of the second round: the strokes as they are in a block (they must win with
// three stars), or one of the block's perturbed copies (it must win).
struct Check {
  int block, copy;  // copy -1: as they are
};

struct Search {
  const SolveOptions& options;
  int layout, block;
  game::InkTable ink_table;
  std::filesystem::path work;
  std::vector<Candidate> candidates;
  SolveResult result;
  HeldLevel held{options.assets_dir};  // in each worker, its own copy

  int ink_used(int level, const AutoplayResult& r) const {
    float budget = game::ink_budget(level, ink_table[static_cast<size_t>(level - 1)]);
    return static_cast<int>(std::lround((1 - r.fill_amount) * budget));
  }

  bool budget_left(int plays) const { return result.plays + plays <= options.max_plays; }

  // Plays every check of every listed candidate; true where it won as it must.
  std::vector<bool> run(const std::vector<int>& who, const std::vector<Check>& checks) {
    // Tasks go check by check, so that each worker keeps to one level for a stretch.
    const size_t n = checks.size(), m = who.size();
    auto out = run_in_workers(
        static_cast<int>(m * n), options.jobs,
        [&](int t) {
          const Candidate& c = candidates[static_cast<size_t>(who[static_cast<size_t>(t) % m])];
          Check k = checks[static_cast<size_t>(t) / m];
          int level = level_of(layout, k.block);
          if (k.copy < 0) return std::to_string(won_three_stars(held.play(level, c.strokes, kPlaySeconds)));
          AutoplayResult p = held.play(level, perturbed(c.strokes, robust_seed(level, k.copy)), kPlaySeconds);
          return std::to_string(p.outcome == "won");
        },
        work);
    result.plays += static_cast<int>(out.size());
    std::vector<bool> won(m * n);  // candidate by candidate
    for (size_t t = 0; t < out.size(); ++t) won[(t % m) * n + t / m] = out[t] == std::optional<std::string>("1");
    return won;
  }

  // Round 1: which candidates win the searched level with three stars, and their ink.
  std::vector<std::pair<int, int>> screen() {
    result.screened = std::min<int>(result.candidates, static_cast<int>(options.max_plays * kScreenShare));
    std::vector<std::pair<int, int>> winners = screen(0, result.screened);
    result.screen_wins = static_cast<int>(winners.size());
    return winners;
  }

  // Candidates [from, to) once in the searched level: the three-star wins as (ink,
  // index), cheapest first.
  std::vector<std::pair<int, int>> screen(int from, int to) {
    const int level = level_of(layout, block);
    auto out = run_in_workers(
        to - from, options.jobs,
        [&](int i) {
          AutoplayResult p = held.play(level, candidates[static_cast<size_t>(from + i)].strokes, kScreenSeconds);
          return std::to_string(won_three_stars(p)) + " " + std::to_string(ink_used(level, p));
        },
        work);
    result.plays += to - from;
    std::vector<std::pair<int, int>> winners;
    for (int i = 0; i < to - from; ++i)
      if (const auto& r = out[static_cast<size_t>(i)]; r && r->front() == '1')
        winners.emplace_back(std::stoi(r->substr(2)), from + i);
    std::stable_sort(winners.begin(), winners.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return winners;
  }

  // Round 3: shortened and shifted copies of the answer, as long as one of them is a
  // cheaper robust answer and the budget lasts.
  void refine() {
    for (int round = 0; round < kRefineRounds && result.found; ++round) {
      const SolveResult answer = result;
      const int from = static_cast<int>(candidates.size());
      for (Candidate& v : variants(answer.best)) candidates.push_back(std::move(v));
      const int to = std::min<int>(static_cast<int>(candidates.size()), from + options.max_plays - result.plays);
      if (to <= from) return;
      std::vector<std::pair<int, int>> winners = screen(from, to);
      std::erase_if(winners, [&](auto& w) { return w.first >= answer.ink; });
      if (winners.empty()) return;
      result.found = false;
      check(winners);
      if (!result.found) {
        result.found = true;
        result.best = answer.best, result.ink = answer.ink, result.robust = answer.robust;
        return;
      }
    }
  }

  // Round 2, cheapest first, a batch at a time: a first look (every block as they are
  // and half of each block's copies) weeds out most; the other copies decide.
  void check(const std::vector<std::pair<int, int>>& winners) {
    // Losing more than `spare` copies of a block is final, so the look only rejects what
    // the full check would.
    const int spare = kRobustPlays - kRobustWins, look = kRobustPlays / 2;
    std::vector<Check> quick, rest;
    for (int b = 1; b <= 3; ++b) {
      quick.push_back({b, -1});
      for (int i = 0; i < kRobustPlays; ++i) (i < look ? quick : rest).push_back({b, i});
    }
    const int batch = worker_count(options.jobs, 1 << 20);
    for (size_t next = 0; next < winners.size() && !result.found;) {
      std::vector<int> who;
      while (next < winners.size() && static_cast<int>(who.size()) < batch &&
             budget_left(static_cast<int>((who.size() + 1) * quick.size())))
        who.push_back(winners[next++].second);
      if (who.empty()) return;
      std::vector<bool> q = run(who, quick);
      std::vector<int> passed;
      for (size_t f = 0; f < who.size(); ++f) {
        auto at = q.begin() + static_cast<long>(f * quick.size());
        int lost[4] = {0, 0, 0, 0};  // copies lost per block; [0]: blocks lost as they are
        for (size_t i = 0; i < quick.size(); ++i) lost[quick[i].copy < 0 ? 0 : quick[i].block] += !at[static_cast<long>(i)];
        if (lost[0] == 0 && std::max({lost[1], lost[2], lost[3]}) <= spare) passed.push_back(who[f]);
        else note(who[f], winners, "fell at the first look");
      }
      for (int c : passed) {
        if (!budget_left(static_cast<int>(rest.size()))) return;
        decide(c, winners, q, who, quick, rest);
        if (result.found) return;
      }
    }
  }

  void decide(int c, const std::vector<std::pair<int, int>>& winners, const std::vector<bool>& q,
              const std::vector<int>& who, const std::vector<Check>& quick, const std::vector<Check>& rest) {
    std::vector<bool> r = run({c}, rest);
    size_t f = static_cast<size_t>(std::find(who.begin(), who.end(), c) - who.begin());
    int wins[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < quick.size(); ++i)
      if (quick[i].copy >= 0) wins[quick[i].block] += q[f * quick.size() + i];
    for (size_t i = 0; i < rest.size(); ++i) wins[rest[i].block] += r[i];
    std::string robust = std::to_string(wins[1]) + "/" + std::to_string(wins[2]) + "/" + std::to_string(wins[3]);
    note(c, winners, "perturbed copies win " + robust);
    if (std::min({wins[1], wins[2], wins[3]}) < kRobustWins) return;
    result.found = true;
    result.best = candidates[static_cast<size_t>(c)];
    result.ink = ink_of(c, winners);
    result.robust = robust;
  }

  static int ink_of(int c, const std::vector<std::pair<int, int>>& winners) {
    for (auto [ink, i] : winners)
      if (i == c) return ink;
    return 0;
  }

  void note(int c, const std::vector<std::pair<int, int>>& winners, const std::string& what) {
    result.tried.push_back(candidates[static_cast<size_t>(c)].family + " of " + std::to_string(ink_of(c, winners)) +
                           " ink: " + what);
  }
};

}  // namespace

SolveResult solve(const SolveOptions& o) {
  const int layout = game::layout_of_level(o.level);
  const std::filesystem::path level_file =
      o.assets_dir / "resources/levels" / (game::level_object_name(layout) + ".json");
  if (!std::filesystem::exists(level_file))
    throw platform::ContentError(level_file.string(), "", "", "level " + std::to_string(o.level) + " has no layout yet");
  Search s{o, layout, o.block > 0 ? o.block : game::block_of_level(o.level), {},
           std::filesystem::temp_directory_path() / ("mnau-solve-" + std::to_string(::getpid())), {}, {}};
  s.ink_table = game::parse_ink_table(read_text_file(o.assets_dir / game::kInkTableFile), game::kInkTableFile);
  auto seen = run_in_workers(1, 1, [&](int) { return inspect(layout, o.assets_dir); }, s.work);
  if (!seen[0] || seen[0]->rfind("fail ", 0) == 0)
    throw platform::ContentError(level_file.string(), "", "", seen[0] ? seen[0]->substr(5) : "the level did not load");
  s.candidates = stroke_families(decode(*seen[0]), o.seed);
  s.result.candidates = static_cast<int>(s.candidates.size());
  s.result.plays = 1;
  s.check(s.screen());
  s.refine();
  std::filesystem::remove_all(s.work);
  return s.result;
}

std::string solution_json(int layout, const SolveResult& r, uint32_t seed) {
  std::ostringstream o;
  o << "{\"comment\": \"Level " << layout << ": a " << r.best.family << " found by mnau solve (seed " << seed
    << "), drawn through the real pointer (world points, pressed at the first).\", \"level\": " << layout
    << ", \"strokes\": [";
  char buf[48];
  for (size_t s = 0; s < r.best.strokes.size(); ++s) {
    o << (s ? ", " : "") << "[";
    for (size_t i = 0; i < r.best.strokes[s].size(); ++i) {
      Vec2 p = r.best.strokes[s][i];
      std::snprintf(buf, sizeof buf, "%s[%.2f, %.2f]", i ? ", " : "", static_cast<double>(p.x), static_cast<double>(p.y));
      o << buf;
    }
    o << "]";
  }
  o << "]}\n";
  return o.str();
}

int run_solve(const SolveOptions& o) {
  const int layout = game::layout_of_level(o.level);
  SolveResult r = solve(o);
  std::printf("solve: layout %d, %d candidates, %d screened, %d won with three stars; %d plays of %d\n", layout,
              r.candidates, r.screened, r.screen_wins, r.plays, o.max_plays);
  for (const std::string& t : r.tried) std::printf("  checked a %s\n", t.c_str());
  if (!r.found) {
    std::printf("solve: no robust solution within the budget (--plays raises it, --seed tries other strokes)\n");
    return 1;
  }
  std::string json = solution_json(layout, r, o.seed);
  std::printf("solve: a %s of %d ink units wins all three blocks with three stars; perturbed copies win %s of %d\n%s",
              r.best.family.c_str(), r.ink, r.robust.c_str(), kRobustPlays, json.c_str());
  if (o.write) {
    std::filesystem::path file = o.solutions_dir / (game::zero_padded(layout, 3) + ".json");
    std::filesystem::create_directories(o.solutions_dir);
    bool replaces = std::filesystem::exists(file);
    write_text_file(file, json);
    if (replaces) std::printf("solve: the solution stored before in %s is replaced\n", file.string().c_str());
    std::printf("solve: written to %s\n", file.string().c_str());
  }
  return 0;
}

}  // namespace mnau::app
