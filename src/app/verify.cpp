/*
 * Checks a range of levels by inspecting their content and playing them, then prints a table and,
 * if asked, writes a report. run_verify forks workers that share out the levels; in each, a
 * LevelVerifier runs one level at a time in a further forked copy, so a crash there costs that
 * level and not the worker. verify_plays does the actual checking: content first, then the dot,
 * the stored solution, the hint and the perturbed solutions, and last the difficulty. Verdicts
 * travel from copy to worker and from worker to parent as text lines, so encode and decode must
 * agree on the order of the fields.
 */
#include "app/verify.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/autoplay.h"
#include "app/difficulty.h"
#include "app/forked.h"
#include "app/host.h"
#include "app/level_play.h"
#include "app/level_snapshot.h"
#include "app/report_pictures.h"
#include "app/start_clearance.h"
#include "core/level_numbers.h"
#include "core/menu.h"
#include "core/uroven_hodnoty.h"
#include "platform/engine/content_error.h"
#include "platform/engine/node.h"
#include "platform/pathline/path_line.h"

namespace mnau::app {

namespace {

using platform::Node;
using platform::Vec2;

constexpr double kPlaySeconds = 40;   // a solution or hint that has not won by then fails
constexpr double kDotSeconds = 20;    // how long a released cat must stay unfed
constexpr float kFrameSlack = 1.0f;   // objects may reach this far past the corners

// The edges count as inside; a positive slack widens the frame by that much on all four sides.
struct Frame {
  Vec2 lo, hi;
  bool contains(Vec2 p, float slack = 0) const {
    return p.x >= lo.x - slack && p.x <= hi.x + slack && p.y >= lo.y - slack && p.y <= hi.y + slack;
  }
};

Vec2 world(const Node& n) {
  platform::Vec3 p = n.position();
  return {p.x, p.y};
}

// What the level itself shows once its cat is placed: the contract's findings, the
// frame and the hint lines.
struct Inspection {
  std::vector<std::string> failures;
  Frame frame{};
  bool framed = false;
  std::vector<Stroke> hint;
};

// Gathers the faults instead of stopping at the first, so one run shows them together. The
// position checks need a usable frame and are skipped without one.
void check_contract(int level, Node& uroven, Inspection& out) {
  auto fail = [&](std::string why) { out.failures.push_back("content: " + std::move(why)); };
  Node* marker = uroven.find("macka_poloha");
  if (!marker) fail("no start marker \"macka_poloha\"");
  else if (!marker->get_component<game::uroven_hodnoty>()) fail("\"macka_poloha\" has no uroven_hodnoty");
  Node* a = uroven.find("roh01");
  Node* b = uroven.find("roh02");
  if (!a || !b) {
    fail("a corner marker \"roh01\"/\"roh02\" is missing");
  } else {
    Vec2 pa = world(*a), pb = world(*b);
    // The minimum and maximum let the two markers stand at either pair of opposite corners, in
    // either order.
    out.frame = {{std::min(pa.x, pb.x), std::min(pa.y, pb.y)}, {std::max(pa.x, pb.x), std::max(pa.y, pb.y)}};
    // Each side must be longer than one unit. verify_plays also goes by this flag: without a frame
    // there is no dot and no difficulty.
    out.framed = out.frame.hi.x - out.frame.lo.x > 1 && out.frame.hi.y - out.frame.lo.y > 1;
    if (!out.framed) fail("the corners frame no area");
  }
  const char* food[3] = {"jedlo", "jedlo2", "jedlo3"};
  // How many foods are required depends on the level, so the same layout can pass in one block and
  // fail in another.
  for (int i = 0; i < game::food_count(level); ++i) {
    Node* f = uroven.find(food[i]);
    if (!f) fail(std::string("no food \"") + food[i] + "\" for this block");
    else if (out.framed && !out.frame.contains(world(*f))) fail(std::string("\"") + food[i] + "\" is outside the frame");
  }
  if (marker && out.framed && !out.frame.contains(world(*marker))) fail("the start marker is outside the frame");
  if (marker && out.framed)
    for (const std::string& why : start_hidden_by_interface(uroven))
      fail(game::level_object_name(game::layout_of_level(level)) + ".json: \"macka_poloha\" (start marker): " + why);
  if (out.framed)
    for (Node* child : uroven.children()) {
      const std::string& name = child->name();
      // Direct children only. The hint, the corners themselves and objects that are switched off
      // need not lie inside.
      if (name == "hint" || name == "roh01" || name == "roh02" || !child->active_self()) continue;
      if (!out.frame.contains(world(*child), kFrameSlack)) fail("\"" + name + "\" lies outside the frame");
    }
  int layout = game::layout_of_level(level);
  // The first three layouts need no hint lines; verify_plays takes their stored solution in place
  // of a hint.
  if (layout >= 4) {
    Node* hint = uroven.find("hint");
    if (!hint || hint->get_components_in_children<platform::PathLine>(true).empty())
      fail("no hint lines under \"hint\"");
  }
}

// The level as its snapshot holds it: the cat placed, drawing allowed.
Inspection inspect(const LevelSnapshot& snapshot) {
  Inspection out;
  Node* uroven = snapshot.level_object();
  if (!uroven) {
    // The frame stays unset on this path, so no dot is played for a level that did not load.
    out.failures.push_back("content: the level object did not load");
    return out;
  }
  check_contract(snapshot.level(), *uroven, out);
  if (game::layout_of_level(snapshot.level()) >= 4) out.hint = hint_strokes();
  return out;
}

// The same strokes to the pointer's precision: playing them again would repeat the play.
bool same_strokes(const std::vector<Stroke>& a, const std::vector<Stroke>& b) {
  // Points are compared by distance, in order: the same line drawn backwards, or cut into other
  // strokes, counts as different and is played.
  constexpr float kSame = 1e-4f;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (size_t k = 0; k < a[i].size(); ++k)
      if (Vec2::distance(a[i][k], b[i][k]) > kSame) return false;
  }
  return true;
}

// Places for a dot that touches nothing the cat needs: just inside the frame's corners
// and the middle of its top edge, tried in turn until one takes.
std::vector<Vec2> dot_places(const Frame& f) {
  // For a frame from (-5, -3) to (5, 3) the places are (-4.2, 2.2), (4.2, 2.2), (0, 2.2), (-4.2,
  // -2.2) and (4.2, -2.2).
  const float in = 0.8f;
  return {{f.lo.x + in, f.hi.y - in}, {f.hi.x - in, f.hi.y - in}, {(f.lo.x + f.hi.x) / 2, f.hi.y - in},
          {f.lo.x + in, f.lo.y + in}, {f.hi.x - in, f.lo.y + in}};
}

bool has_layout(int level, const VerifyOptions& v) {
  return std::filesystem::exists(v.assets_dir / "resources/levels" /
                                 (game::level_object_name(game::layout_of_level(level)) + ".json"));
}

// The dot: the first place that takes (a place an obstacle covers takes no stroke).
// Nothing when no place took.
std::optional<AutoplayResult> play_dot(const LevelSnapshot& snapshot, const Frame& frame) {
  for (Vec2 p : dot_places(frame)) {
    // One stroke of a single point. A result with no strokes means the place did not take, and the
    // next is tried from the held level again.
    AutoplayResult r = snapshot.play({{p}}, kDotSeconds);
    if (r.strokes > 0) return r;
  }
  return std::nullopt;
}

// Plays these in turn, each from the held level; the last in the snapshot's own process
// when nothing plays after it (the process ends with the level).
std::vector<AutoplayResult> play_all(LevelSnapshot& snapshot, const std::vector<std::vector<Stroke>>& plays,
                                     bool more_after) {
  // The results line up with the plays one to one, which verify_plays relies on when it hands them
  // out. Pass more_after when the snapshot is needed again, since the last play would otherwise
  // use it up.
  std::vector<AutoplayResult> out;
  for (size_t i = 0; i < plays.size(); ++i)
    out.push_back(i + 1 == plays.size() && !more_after ? snapshot.play_last(plays[i], kPlaySeconds)
                                                      : snapshot.play(plays[i], kPlaySeconds));
  return out;
}

// The plays' verdicts, in the order they are reported.
void judge_solution(const AutoplayResult& solved, LevelVerdict& out) {
  out.solution = describe(solved);
  out.seconds += solved.seconds;
  // The stored solution has to earn all three stars; the hint and the perturbed plays merely have
  // to win.
  if (solved.outcome != "won" || solved.stars != 3)
    out.failures.push_back("solution: " + out.solution + ", not won with 3 stars");
}

void judge_hint(const AutoplayResult& r, bool repeat, LevelVerdict& out) {
  out.hint = describe(r);
  // A hint equal to the solution was not played again, so its time is already in the total.
  if (!repeat) out.seconds += r.seconds;
  if (r.outcome != "won") out.failures.push_back("hint: " + out.hint);
}

void judge_dot(const std::optional<AutoplayResult>& dot, LevelVerdict& out) {
  // No result means that every place was tried and none took, which is a failure of its own.
  if (!dot) {
    out.dot = "not placed";
    out.failures.push_back("dot: no free place in the frame's corners");
    return;
  }
  out.dot = describe(*dot);
  out.seconds += dot->seconds;
  // Any other outcome passes: the point is that releasing the cat alone must not feed it.
  if (dot->outcome == "won") out.failures.push_back("dot: a dot that only releases the cat wins");
}

void judge_robust(const std::vector<AutoplayResult>& plays, LevelVerdict& out) {
  int wins = 0;
  for (const AutoplayResult& r : plays) {
    out.seconds += r.seconds;
    wins += r.outcome == "won";
  }
  // Wins are shown against the fixed number of plays, so this expects exactly kRobustPlays
  // results.
  out.robust = std::to_string(wins) + "/" + std::to_string(kRobustPlays);
  if (wins < kRobustWins) out.failures.push_back("robust: only " + out.robust + " perturbed solutions win");
}

// The dot is played first, since its place may not take and another is then tried;
// the rest may end with a play in the level's own process. The verdicts keep their
// order whatever order the plays ran in.
void verify_plays(LevelSnapshot& snapshot, const VerifyOptions& v, LevelVerdict& out) {
  const int level = snapshot.level();
  Inspection look = inspect(snapshot);
  out.failures = look.failures;
  std::vector<Stroke> solution = load_solution(level, v.solutions_dir);
  // An early layout without its own hint ends up with two equal stroke lists, so the solution's
  // play serves for both verdicts.
  std::vector<Stroke> hint = game::layout_of_level(level) >= 4 ? look.hint : solution;
  const bool repeat = !hint.empty() && !solution.empty() && same_strokes(hint, solution);
  // Settled before the plays run, because play_all must know whether the snapshot has to outlive
  // them.
  const bool difficulty = v.difficulty && look.framed && !solution.empty();

  std::optional<AutoplayResult> dot;
  if (look.framed) dot = play_dot(snapshot, look.frame);
  std::vector<std::vector<Stroke>> plays;
  // The order of filling is solution, hint, perturbed plays, each present only under its
  // condition. The reading below walks through the results with the same conditions, so a change
  // to one side needs the same change to the other.
  if (!solution.empty()) plays.push_back(solution);
  if (!hint.empty() && !repeat) plays.push_back(hint);
  if (v.robust && !solution.empty())
    for (int i = 0; i < kRobustPlays; ++i) plays.push_back(perturbed(solution, robust_seed(level, i)));
  std::vector<AutoplayResult> played = play_all(snapshot, plays, difficulty);

  auto next = played.begin();
  AutoplayResult solved;
  if (solution.empty()) out.failures.push_back("no stored solution");
  else judge_solution(solved = *next++, out);
  if (!hint.empty()) judge_hint(repeat ? solved : *next++, repeat, out);
  if (look.framed) judge_dot(dot, out);
  // After the solution and the hint have been taken, whatever is left in the results is the
  // perturbed plays.
  if (v.robust && !solution.empty()) judge_robust({next, played.end()}, out);
  // Measured only on a solution that won. The measure gets one minus the final fill amount, held
  // within 0 to 1.
  if (difficulty && solved.outcome == "won")
    out.difficulty = measure_difficulty(snapshot, solution, std::clamp(1.0 - double(solved.fill_amount), 0.0, 1.0));
}

// --- the worker pool ---

// One verdict as a line of tab-separated fields (the reasons joined by " | ").
std::string encode(const LevelVerdict& v) {
  // No field may contain a tab or a newline, as decode splits on the one and the results file on
  // the other. The difficulty is an optional eleventh field after a 0 or 1 that tells whether it
  // is there.
  std::string why;
  for (const std::string& f : v.failures) why += (why.empty() ? "" : " | ") + f;
  std::ostringstream o;
  o << v.level << '\t' << v.has_layout << '\t' << v.ok << '\t' << v.solution << '\t' << v.hint << '\t' << v.dot
    << '\t' << v.robust << '\t' << v.seconds << '\t' << why << '\t' << v.difficulty.has_value();
  if (v.difficulty) o << '\t' << v.difficulty->encode();
  return o.str();
}

LevelVerdict decode(const std::string& line) {
  std::vector<std::string> f;
  std::stringstream in(line);
  for (std::string part; std::getline(in, part, '\t');) f.push_back(part);
  // A line without a difficulty has ten fields; the padding makes the later indexing valid and
  // leaves what is absent as an empty string.
  f.resize(11);
  LevelVerdict v;
  v.level = std::stoi(f[0]);
  v.has_layout = f[1] == "1";
  v.ok = f[2] == "1";
  v.solution = f[3], v.hint = f[4], v.dot = f[5], v.robust = f[6];
  v.seconds = f[7].empty() ? 0 : std::stod(f[7]);
  // For "a | b" the first turn finds the bar at 1, stores "a" and goes on at 4; the second finds
  // none, stores the rest, "b", and ends the loop.
  for (size_t at = 0; !f[8].empty() && at != std::string::npos;) {
    size_t bar = f[8].find(" | ", at);
    v.failures.push_back(f[8].substr(at, bar == std::string::npos ? bar : bar - at));
    at = bar == std::string::npos ? bar : bar + 3;
  }
  if (f[9] == "1") v.difficulty = Difficulty::decode(f[10]);
  return v;
}

// Worker k verifies levels first + k, first + k + jobs, ... into its results file, with
// the game's own log lines in its log file.
[[noreturn]] void worker(int k, int jobs, const VerifyOptions& v, const std::filesystem::path& results,
                         const std::filesystem::path& log) {
  // Done before the verifier is built, so that anything its host writes to stderr goes to this
  // worker's log as well.
  if (std::FILE* f = std::freopen(log.string().c_str(), "w", stderr)) (void)f;
  std::ofstream out(results);
  LevelVerifier verifier(v);
  // With first 1 and four jobs, worker 1 takes levels 2, 6, 10 and so on. Neighbouring levels go
  // to different workers.
  for (int level = v.first + k; level <= v.last; level += jobs) {
    out << encode(verifier.verify(level)) << '\n';
    // Flushed after each level, so the verdicts already reached survive if the worker dies later
    // on.
    out.flush();
  }
  // _exit runs no destructors or exit handlers and flushes no stdio buffers, so they are flushed
  // by hand. The exit code tells only whether the results could be written; levels that failed are
  // seen from their verdicts.
  std::fflush(nullptr);
  ::_exit(out ? 0 : 1);
}

std::string difficulty_cell(const LevelVerdict& v) {
  if (!v.difficulty) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v.difficulty->figure());
  return buf;
}

void print_row(const LevelVerdict& v) {
  if (!v.has_layout) return;
  std::printf("%4d  %-4s  %-14s %-14s %-14s %-6s %-5s %s\n", v.level, v.ok ? "ok" : "FAIL", v.solution.c_str(),
              v.hint.c_str(), v.dot.c_str(), v.robust.c_str(), difficulty_cell(v).c_str(),
              v.failures.empty() ? "" : v.failures.front().c_str());
  // The first reason shares the level's own line; further ones get a padded line each.
  for (size_t i = 1; i < v.failures.size(); ++i) std::printf("%*s%s\n", 69, "", v.failures[i].c_str());
}

void write_csv(const std::filesystem::path& file, const std::vector<LevelVerdict>& all) {
  std::ofstream csv(file);
  csv << "level,layout,block,result,solution,hint,dot,robust,seconds," << Difficulty::csv_header() << ",reasons\n";
  for (const LevelVerdict& v : all) {
    if (!v.has_layout) continue;
    std::string why;
    for (const std::string& f : v.failures) why += (why.empty() ? "" : "; ") + f;
    // The reasons stand in one quoted cell, which a double quote inside would end early.
    std::replace(why.begin(), why.end(), '"', '\'');
    csv << v.level << ',' << game::layout_of_level(v.level) << ',' << game::block_of_level(v.level) << ','
        << (v.ok ? "ok" : "fail") << ',' << v.solution << ',' << v.hint << ',' << v.dot << ',' << v.robust << ','
        << v.seconds << ',';
    // The blank cells keep the reasons in their column when a level has no difficulty.
    csv << (v.difficulty ? v.difficulty->csv_cells() : Difficulty::csv_blank()) << ",\"" << why << "\"\n";
  }
}

// The difficulty plot and the contact sheet of the layouts verified; false (with the
// reason printed) when one could not be written.
bool write_pictures(const VerifyOptions& v, const std::vector<LevelVerdict>& all) {
  std::vector<std::pair<int, double>> figures;
  for (const LevelVerdict& r : all)
    if (r.difficulty) figures.emplace_back(r.level, r.difficulty->figure());
  // Every layout the range touches, with or without its file: all of them once it
  // reaches into a second block.
  int first = game::layout_of_level(v.first), last = game::layout_of_level(v.last);
  // Layout numbers start over in each block: levels 150-250 would give first 150 and last 50, an
  // empty span.
  if (game::block_of_level(v.first) != game::block_of_level(v.last)) first = 1, last = game::kLayoutCount;
  try {
    write_difficulty_plot(figures, last, v.report_dir / "difficulty.png");
    write_contact_sheet(first, last, v.assets_dir, v.report_dir / "contact_sheet.png");
  } catch (const std::exception& e) {
    std::printf("verify: %s\n", e.what());
    return false;
  }
  return true;
}

}  // namespace

void parse_level_range(const std::string& text, VerifyOptions& options) {
  size_t dash = text.find('-');
  try {
    size_t used = 0;
    int a = std::stoi(text.substr(0, dash), &used);
    // The number must fill its part of the text, so "12x" is refused although stoi would read 12
    // from it. The empty messages thrown here are replaced by the full one in the handler below.
    if (used != (dash == std::string::npos ? text.size() : dash)) throw std::invalid_argument("");
    int b = a;
    if (dash != std::string::npos) {
      std::string rest = text.substr(dash + 1);
      b = std::stoi(rest, &used);
      if (used != rest.size()) throw std::invalid_argument("");
    }
    if (a < 1 || b > game::kLevelCount || a > b) throw std::invalid_argument("");
    // Reached only after the checks, so a bad range leaves the options untouched.
    options.first = a, options.last = b;
  } catch (const std::exception&) {
    throw std::invalid_argument("--levels takes A-B or A with 1 <= A <= B <= " + std::to_string(game::kLevelCount) +
                                ", not \"" + text + "\"");
  }
}

void parse_layout_range(const std::string& text, int& first, int& last) {
  VerifyOptions range;
  try {
    parse_level_range(text, range);
  } catch (const std::invalid_argument&) {
    // A range that did not parse is turned into one that is too large, so the test below reports
    // both cases with the message about layouts.
    range.last = game::kLevelCount + 1;
  }
  if (range.last > game::kLayoutCount)
    throw std::invalid_argument("--levels takes layouts A-B or A with 1 <= A <= B <= " +
                                std::to_string(game::kLayoutCount) + ", not \"" + text + "\"");
  first = range.first, last = range.last;
}

LevelVerifier::LevelVerifier(VerifyOptions options) : options_(std::move(options)) {
  try {
    // Made once and before any level is forked, so that the copies inherit it instead of each
    // building its own.
    host_ = snapshot_host(options_.assets_dir, true);
  } catch (const std::exception&) {
    // Each level's copy then makes its own and reports why it could not.
  }
}

LevelVerifier::~LevelVerifier() = default;

LevelVerdict LevelVerifier::verify(int level) {
  const VerifyOptions& v = options_;
  LevelVerdict out;
  out.level = level;
  out.has_layout = has_layout(level, v);
  if (!out.has_layout) return out;
  try {
    // The level's scene lives and ends in a copy of this process: nothing to tear down here.
    out = decode(run_forked([&] {
      // Runs in the forked copy, whose changes to memory do not reach this process; the returned
      // text is the way back. Exceptions are caught inside so that findings made before the throw
      // are still sent.
      LevelVerdict mine = out;
      try {
        // The copy ends after this level: its scene need not be torn down.
        auto snapshot = host_ ? std::make_unique<LevelSnapshot>(level, *host_)
                              : std::make_unique<LevelSnapshot>(level, v.assets_dir);
        verify_plays(*snapshot, v, mine);
        LevelSnapshot::abandon(std::move(snapshot));
      } catch (const std::exception& e) {
        mine.failures.push_back(std::string("error: ") + e.what());
      }
      return encode(mine);
    }));
  } catch (const std::exception& e) {
    // Catches what the copy could not report itself, such as a run that failed outright. The level
    // and layout fields set above remain, so the verdict still names its level.
    out.failures.push_back(std::string("error: ") + e.what());
  }
  // Decided here, after both sources of failure are in; the flag that came through the text was
  // not set yet.
  out.ok = out.failures.empty();
  return out;
}

LevelVerdict verify_level(int level, const VerifyOptions& options) { return LevelVerifier(options).verify(level); }

int run_verify(const VerifyOptions& options) {
  VerifyOptions v = options;
  // The report has a difficulty plot and difficulty columns, so asking for a report turns the
  // measuring on.
  v.difficulty = v.difficulty || !v.report_dir.empty();
  int levels = v.last - v.first + 1;
  int jobs = v.jobs > 0 ? v.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // No more workers than levels, so none starts with nothing to do.
  jobs = std::min(jobs, levels);
  std::filesystem::path work = v.report_dir.empty()
                                   ? std::filesystem::temp_directory_path() / ("mnau-verify-" + std::to_string(::getpid()))
                                   : v.report_dir;
  std::filesystem::create_directories(work);
  // Output still buffered at the fork would be inherited by the workers and printed again when
  // they flush.
  std::fflush(nullptr);
  std::vector<pid_t> pids;
  for (int k = 0; k < jobs; ++k) {
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("verify: cannot start a worker process");
    // worker does not return, so only the parent goes on with the loop and collects process ids.
    if (pid == 0) worker(k, jobs, v, work / ("worker" + std::to_string(k) + ".tsv"), work / ("worker" + std::to_string(k) + ".log"));
    pids.push_back(pid);
  }
  bool workers_ok = true;
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A worker ended by a signal counts as failed too, even if its results file looks complete.
    workers_ok = workers_ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  std::vector<LevelVerdict> all;
  for (int k = 0; k < jobs; ++k) {
    std::ifstream in(work / ("worker" + std::to_string(k) + ".tsv"));
    for (std::string line; std::getline(in, line);) all.push_back(decode(line));
  }
  // The files hold interleaved levels, so joining them leaves the list out of order.
  std::sort(all.begin(), all.end(), [](const LevelVerdict& a, const LevelVerdict& b) { return a.level < b.level; });

  std::printf("%4s  %-4s  %-14s %-14s %-14s %-6s %-5s %s\n", "lvl", "", "solution", "hint", "dot", "robust", "diff",
              "why");
  int verified = 0, failed = 0, skipped = 0;
  for (const LevelVerdict& r : all) {
    print_row(r);
    if (!r.has_layout) ++skipped;
    else if (r.ok) ++verified;
    else ++failed;
  }
  int missing = levels - static_cast<int>(all.size());  // a worker that died took these along
  std::printf("verify: %d levels passed, %d failed, %d without a layout yet%s\n", verified, failed, skipped,
              missing ? (", " + std::to_string(missing) + " not reported (a worker failed; see its log)").c_str() : "");
  bool ok = failed == 0 && missing == 0 && workers_ok;
  if (!v.report_dir.empty()) {
    write_csv(v.report_dir / "verify.csv", all);
    // The call stands first so that the pictures are written even when levels have failed.
    ok = write_pictures(v, all) && ok;
    std::printf("verify: report in %s\n", v.report_dir.string().c_str());
  } else if (ok) {
    // The temporary directory goes only after a clean run; otherwise its logs are kept and named
    // below.
    std::filesystem::remove_all(work);
  } else {
    std::printf("verify: the game's log lines are in %s\n", work.string().c_str());
  }
  return ok ? 0 : 1;
}

}  // namespace mnau::app
