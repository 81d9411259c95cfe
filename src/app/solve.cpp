#include "app/solve.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "app/level_play.h"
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

constexpr double kPlaySeconds = 40;  // as verify plays a solution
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
  Node* marker = uroven->find("macka_poloha");
  Node* a = uroven->find("roh01");
  Node* b = uroven->find("roh02");
  if (!marker || !a || !b) return "fail the level lacks its start marker or a corner";
  LevelGeometry g;
  g.cat = at(*marker);
  for (const char* name : {"jedlo", "jedlo2", "jedlo3"})
    if (Node* f = uroven->find(name)) g.food.push_back(at(*f));
  if (g.food.empty()) return "fail the level has no food";
  Vec2 pa = at(*a), pb = at(*b);
  g.frame = {{std::min(pa.x, pb.x), std::min(pa.y, pb.y)}, {std::max(pa.x, pb.x), std::max(pa.y, pb.y)}};
  collect_walls(*uroven, g.walls);
  return encode(g);
}

// --- the families ---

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
  // Two decimals, what the stored file holds: the strokes tested are the strokes stored.
  static float snap(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return std::strtof(buf, nullptr);
  }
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

  std::vector<Candidate> out = b.take();
  std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& x) { return length(a) < length(x); });
  return out;
}

SolveResult solve(const SolveOptions& o) {
  const int layout = game::layout_of_level(o.level);
  const int block = o.block > 0 ? o.block : game::block_of_level(o.level);
  const std::filesystem::path level_file =
      o.assets_dir / "resources/levels" / (game::level_object_name(layout) + ".json");
  if (!std::filesystem::exists(level_file))
    throw platform::ContentError(level_file.string(), "", "", "level " + std::to_string(o.level) + " has no layout yet");
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("mnau-solve-" + std::to_string(::getpid()));
  SolveResult r;

  auto seen = run_in_workers(1, 1, [&](int) { return inspect(layout, o.assets_dir); }, work);
  if (!seen[0] || seen[0]->rfind("fail ", 0) == 0)
    throw platform::ContentError(level_file.string(), "", "", seen[0] ? seen[0]->substr(5) : "the level did not load");
  std::vector<Candidate> candidates = stroke_families(decode(*seen[0]), o.seed);
  r.candidates = static_cast<int>(candidates.size());
  r.plays = 1;

  // Round 1: each candidate once in the searched level.
  const int searched = level_of(layout, block);
  PlayOptions play;
  play.assets_dir = o.assets_dir;
  play.seconds = kPlaySeconds;
  r.screened = std::min<int>(r.candidates, static_cast<int>(o.max_plays * kScreenShare));
  auto screen = run_in_workers(
      r.screened, o.jobs,
      [&](int i) {
        Play p = play_level(searched, candidates[static_cast<size_t>(i)].strokes, play);
        return std::to_string(p.won_three_stars()) + " " + std::to_string(p.ink_used);
      },
      work);
  r.plays += r.screened;
  struct Winner {
    int index, ink;
  };
  std::vector<Winner> winners;
  for (int i = 0; i < r.screened; ++i) {
    const auto& s = screen[static_cast<size_t>(i)];
    if (s && s->front() == '1') winners.push_back({i, std::stoi(s->substr(2))});
  }
  r.screen_wins = static_cast<int>(winners.size());
  std::stable_sort(winners.begin(), winners.end(), [](const Winner& a, const Winner& b) { return a.ink < b.ink; });

  // Round 2: the winners, cheapest first, a batch at a time, in every block.
  constexpr int kChecks = 3 + 3 * kRobustPlays;  // per finalist
  const int batch = worker_count(o.jobs, 1 << 20) / 2 + 1;
  for (size_t next = 0; next < winners.size() && r.plays + kChecks <= o.max_plays;) {
    int n = std::min<int>(batch, static_cast<int>(winners.size() - next));
    n = std::min(n, (o.max_plays - r.plays) / kChecks);
    auto checks = run_in_workers(
        n * kChecks, o.jobs,
        [&](int t) {
          const Candidate& cand = candidates[static_cast<size_t>(winners[next + static_cast<size_t>(t / kChecks)].index)];
          int k = t % kChecks;
          if (k < 3) return std::to_string(play_level(level_of(layout, k + 1), cand.strokes, play).won_three_stars());
          int lvl = level_of(layout, (k - 3) / kRobustPlays + 1);
          Play p = play_level(lvl, perturbed(cand.strokes, robust_seed(lvl, (k - 3) % kRobustPlays)), play);
          return std::to_string(p.result.outcome == "won");
        },
        work);
    r.plays += n * kChecks;
    for (int f = 0; f < n && !r.found; ++f) {
      auto won = [&](int k) { return checks[static_cast<size_t>(f * kChecks + k)] == std::optional<std::string>("1"); };
      bool ok = won(0) && won(1) && won(2);
      std::string robust;
      for (int bl = 0; bl < 3; ++bl) {
        int wins = 0;
        for (int i = 0; i < kRobustPlays; ++i) wins += won(3 + bl * kRobustPlays + i);
        ok = ok && wins >= kRobustWins;
        robust += (bl ? "/" : "") + std::to_string(wins);
      }
      if (ok) {
        const Winner& w = winners[next + static_cast<size_t>(f)];
        r.found = true;
        r.best = candidates[static_cast<size_t>(w.index)];
        r.ink = w.ink;
        r.robust = robust;
      }
    }
    if (r.found) break;
    next += static_cast<size_t>(n);
  }
  std::filesystem::remove_all(work);
  return r;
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
    write_text_file(file, json);
    std::printf("solve: written to %s\n", file.string().c_str());
  }
  return 0;
}

}  // namespace mnau::app
