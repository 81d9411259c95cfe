/*
 * Plays the stored solutions of a range of layouts in worker processes and turns the ink they use
 * into new table rows and star thresholds. run_tune drives it: it reads the ink table and the
 * present thresholds, hands three plays per layout to the workers, then derives the rows first and
 * the thresholds second, because a threshold is a share of the budget its row gives. The results
 * come back as short text lines that measure writes and run_tune takes apart. A layout that fails
 * keeps its rows and thresholds, and files change only with the write option.
 */
#include "app/tune.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "app/autoplay.h"
#include "app/level_play.h"
#include "app/text_file.h"
#include "app/worker_pool.h"
#include "core/level_numbers.h"
#include "platform/engine/content_error.h"

namespace mnau::app {

namespace {

using game::InkTable;
using OrderedJson = nlohmann::ordered_json;

constexpr float kTargetShare = 0.30f;  // of the budget, the good line with its slack
constexpr int kSlackVertices = 2;
constexpr int kLowestRow = 45, kHighestRow = 97;
constexpr double kMarginPercent = 3;
constexpr int kTopMinute1 = 80, kMinute3 = 90;
constexpr double kPlaySeconds = 40;

// Layout 5 in block 3 is level 5 + 2 * 200 = 405.
int level_in_block(int layout, int block) { return layout + (block - 1) * game::kLayoutCount; }

// Levels count from 1 and the table from 0, so access by level goes through here.
float& row(InkTable& t, int level) { return t[static_cast<size_t>(level - 1)]; }
float row(const InkTable& t, int level) { return t[static_cast<size_t>(level - 1)]; }

// With 28 units used and a budget of 100, the two slack vertices make the share 30 percent.
double share_percent(int ink, int level, float remaining) {
  return 100.0 * (ink + kSlackVertices) / game::ink_budget(level, remaining);
}

// The tightest row that leaves the block's solution at most the target share.
int own_row(int layout, int block, int ink) {
  int level = level_in_block(layout, block);
  for (int t = kHighestRow; t > kLowestRow; --t)
    if (share_percent(ink, level, static_cast<float>(t)) <= 100.0 * kTargetShare) return t;
  // The loop stops short of the lowest row, so that row is returned untested: a solution that
  // needs still more ink gets it too, with a share above the target.
  return kLowestRow;
}

// The small tolerance keeps a value that is a multiple of 5 but for floating-point noise from
// going up a whole step: 33.2 gives 35, and 35.0000000001 stays 35.
int ceil5(double x) { return 5 * static_cast<int>(std::ceil(x / 5 - 1e-9)); }
// Halves go down: the stricter of the two neighbours.
int round5(double x) { return 5 * static_cast<int>(std::ceil(x / 5 - 0.5)); }

std::filesystem::path level_file(const TuneOptions& o, int layout) {
  return o.assets_dir / "resources/levels" / (game::level_object_name(layout) + ".json");
}

std::filesystem::path table_file(const TuneOptions& o) { return o.assets_dir / game::kInkTableFile; }

// --- the start marker's settings in a level file ---

// The uroven_hodnoty values of the start marker: its "set" block, or the component
// itself when the file lists its components.
OrderedJson* marker_settings(OrderedJson& node, bool create) {
  // Either the name or the prefab makes a node the marker. The search goes depth first and takes
  // the first one that yields settings. The pointer it returns points into the caller's tree, so
  // it is good only while that tree lives unchanged.
  bool marker = node.value("name", "") == "macka_poloha" || node.value("prefab", "") == "level/start_marker";
  if (marker) {
    if (node.contains("components") && node["components"].is_array())
      for (OrderedJson& c : node["components"])
        if (c.is_object() && c.value("type", "") == "uroven_hodnoty") return &c;
    if (node.contains("set") && node["set"].is_object() && node["set"].contains("uroven_hodnoty"))
      return &node["set"]["uroven_hodnoty"];
    // Indexing adds the missing objects to the tree, so a call with create changes the document
    // even if the caller only wanted to look.
    if (create) return &node["set"]["uroven_hodnoty"];
  }
  if (node.contains("children") && node["children"].is_array())
    for (OrderedJson& c : node["children"])
      if (c.is_object())
        if (OrderedJson* s = marker_settings(c, create)) return s;
  return nullptr;
}

OrderedJson read_level(const std::filesystem::path& file) {
  std::string text = read_text_file(file);
  try {
    // The ordered JSON type keeps the keys in file order, so a level written back differs only
    // where it was changed.
    return OrderedJson::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw platform::ContentError(file.string(), "", "", std::string("not valid JSON: ") + e.what());
  }
}

Thresholds read_thresholds(const std::filesystem::path& file) {
  OrderedJson level = read_level(file);
  OrderedJson* s = marker_settings(level, false);
  if (!s) {
    // Without settings there are two cases, and a second search with create tells them apart: a
    // marker that merely lacks them gets the defaults, no marker at all is an error. The block it
    // adds stays in this local copy and is not written.
    if (!marker_settings(level, true))
      throw platform::ContentError(file.string(), "macka_poloha", "uroven_hodnoty", "the level has no start marker");
    return {20, 40, 60};  // a new component's values
  }
  // A missing field falls back on its default, a field of another type is an error, and a fraction
  // is rounded to the nearest whole number, so 39.6 reads as 40.
  auto get = [&](const char* field, int fallback) {
    if (!s->contains(field)) return fallback;
    if (!(*s)[field].is_number())
      throw platform::ContentError(file.string(), "macka_poloha", std::string("uroven_hodnoty.") + field,
                                   "expected a number");
    return static_cast<int>(std::lround((*s)[field].get<double>()));
  };
  return {get("minute1", 20), get("minute2", 40), get("minute3", 60)};
}

void write_thresholds(const std::filesystem::path& file, const Thresholds& t) {
  OrderedJson level = read_level(file);
  OrderedJson* s = marker_settings(level, true);
  if (!s) throw platform::ContentError(file.string(), "macka_poloha", "uroven_hodnoty", "the level has no start marker");
  (*s)["minute1"] = t.minute1;
  (*s)["minute2"] = t.minute2;
  (*s)["minute3"] = t.minute3;
  // Indented by one space per depth, with a newline at the end; the whole document is written
  // again, not just the three fields.
  write_text_file(file, level.dump(1) + "\n");
}

// --- measuring ---

// One task per level: "ink N", or "fail <why>".
std::string measure(int level, const TuneOptions& o) {
  // Runs in a worker, so a failure is returned as text instead of thrown. run_tune cuts off the
  // prefixes by length, four characters for "ink " and five for "fail ", and has to change along
  // with them.
  std::vector<Stroke> solution = load_solution(level, o.solutions_dir);
  if (solution.empty()) return "fail no stored solution";
  PlayOptions p;
  p.assets_dir = o.assets_dir;
  p.seconds = kPlaySeconds;
  // The present budget must not cut the play short, since the ink used is what the new budget is
  // worked out from.
  p.unlimited_ink = true;
  Play play = play_level(level, std::move(solution), p);
  if (play.result.outcome != "won") return "fail the stored solution does not win: " + describe(play.result);
  return "ink " + std::to_string(play.ink_used);
}

// The arrays are indexed by block minus one. A non-empty failure means that rows and minutes are
// not to be stored or counted.
struct LayoutTuning {
  int layout = 0;
  BlockInk ink{};
  std::string failure;
  std::array<float, 3> old_rows{}, rows{};
  Thresholds old_minutes, minutes;
};

std::string rows_text(const std::array<float, 3>& r) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%g/%g/%g", double(r[0]), double(r[1]), double(r[2]));
  return buf;
}

std::string minutes_text(const Thresholds& t) {
  return std::to_string(t.minute1) + "/" + std::to_string(t.minute2) + "/" + std::to_string(t.minute3);
}

void print_row(const LayoutTuning& t) {
  if (!t.failure.empty()) {
    std::printf("%4d  FAIL  %s\n", t.layout, t.failure.c_str());
    return;
  }
  std::string ink = std::to_string(t.ink[0]) + "/" + std::to_string(t.ink[1]) + "/" + std::to_string(t.ink[2]);
  std::string rows = rows_text(t.old_rows) + (t.rows == t.old_rows ? "" : " -> " + rows_text(t.rows));
  std::string minutes =
      minutes_text(t.old_minutes) + (t.minutes == t.old_minutes ? "" : " -> " + minutes_text(t.minutes));
  std::printf("%4d  %-4s  %-11s %-26s %s%s\n", t.layout, "ok", ink.c_str(), rows.c_str(), minutes.c_str(),
              pinned_layout(t.layout) ? "  (pinned rows)" : "");
}

}  // namespace

bool pinned_layout(int layout) {
  return (layout >= 1 && layout <= 20) || layout == 91 || layout == 92 || layout == 179 || layout == 200;
}

// A row with a smaller percentage gives more ink, so the neediest block of a group is the one with
// the minimum. With own rows 80/75/70, a table that has all three blocks alike yields 70/70/70,
// and one that sets only block 2 apart from block 1 yields 80/70/70.
std::array<float, 3> derive_rows(int layout, const BlockInk& ink, const InkTable& table) {
  const bool apart2 = row(table, layout) != row(table, level_in_block(layout, 2));
  const bool apart3 = row(table, level_in_block(layout, 2)) != row(table, level_in_block(layout, 3));
  int own[3];
  for (int b = 0; b < 3; ++b) own[b] = own_row(layout, b + 1, ink[static_cast<size_t>(b)]);
  // Blocks that share a row take the one their neediest block gets.
  int t1 = own[0], t2 = own[1], t3 = own[2];
  if (!apart3) t2 = t3 = std::min(t2, t3);
  if (!apart2) t1 = t2 = std::min(t1, t2);
  // Block 1 may have pulled the shared row down after blocks 2 and 3 were joined: own rows
  // 60/75/70 leave t3 at 70 until this line makes it 60.
  if (!apart2 && !apart3) t3 = t2;
  // A difference the table has stays a difference, towards more ink for more food.
  auto apart = [](int base, int other) { return other != base ? other : base > kLowestRow ? base - 1 : base + 1; };
  if (apart2) {
    t2 = apart(t1, t2);
    // Block 3 shares block 2's row here, so it must follow when that row has just been moved.
    if (!apart3) t3 = t2;
  }
  // Comes last because it compares with the final t2. Blocks 1 and 3 are not compared with each
  // other and may end up equal.
  if (apart3) t3 = apart(t2, t3);
  return {float(t1), float(t2), float(t3)};
}

// The table passed in must already hold the layout's new rows. A largest share of 30 gives 33,
// rounded up to 35; halfway to 90 is 62.5, which goes down to 60, so the result is 35/60/90.
std::optional<Thresholds> derive_thresholds(int layout, const BlockInk& ink, const InkTable& table) {
  double u = 0;
  for (int b = 1; b <= 3; ++b) {
    int level = level_in_block(layout, b);
    u = std::max(u, share_percent(ink[static_cast<size_t>(b - 1)], level, row(table, level)));
  }
  int minute1 = ceil5(u + kMarginPercent);
  // A share of 77 gives exactly 80 and still passes; 77.1 rounds up to 85 and is refused.
  if (minute1 > kTopMinute1) return std::nullopt;
  minute1 = std::max(minute1, 5);
  return Thresholds{minute1, round5((minute1 + kMinute3) / 2.0), kMinute3};
}

int run_tune(const TuneOptions& o) {
  const std::filesystem::path csv = table_file(o);
  if (!std::filesystem::exists(csv)) throw platform::ContentError(csv.string(), "", "", "the ink table is missing");
  InkTable table = game::parse_ink_table(read_text_file(csv), game::kInkTableFile);
  // Stays as read, so old rows and the places where blocks differ are taken from the file's state
  // while the other table collects changes.
  const InkTable before = table;

  std::vector<LayoutTuning> layouts;
  // Numbers in the range without a level file are passed over and are no failure.
  for (int layout = o.first; layout <= o.last; ++layout)
    if (std::filesystem::exists(level_file(o, layout))) {
      layouts.emplace_back();
      layouts.back().layout = layout;
    }
  for (LayoutTuning& t : layouts) t.old_minutes = read_thresholds(level_file(o, t.layout));  // bad files fail first

  // Tasks run in threes: task 7 is the third layout of the list (7 / 3 = 2) in block 2 (7 % 3 +
  // 1). The loop over the results below relies on the same order.
  const int tasks = static_cast<int>(layouts.size()) * 3;
  std::filesystem::path work = std::filesystem::temp_directory_path() / ("mnau-tune-" + std::to_string(::getpid()));
  auto results = run_in_workers(
      tasks, o.jobs,
      [&](int i) { return measure(level_in_block(layouts[static_cast<size_t>(i / 3)].layout, i % 3 + 1), o); }, work);

  bool all_ok = true;
  for (size_t n = 0; n < layouts.size(); ++n) {
    LayoutTuning& t = layouts[n];
    // Stops at the first block that failed, so the layout reports that one reason.
    for (int b = 0; b < 3 && t.failure.empty(); ++b) {
      const std::optional<std::string>& r = results[n * 3 + static_cast<size_t>(b)];
      std::string level = "level " + std::to_string(level_in_block(t.layout, b + 1));
      if (!r) t.failure = level + ": the play did not report (see " + work.string() + ")";
      else if (r->rfind("ink ", 0) == 0) t.ink[static_cast<size_t>(b)] = std::stoi(r->substr(4));
      else t.failure = level + ": " + r->substr(5);
    }
    for (int b = 0; b < 3; ++b) t.old_rows[static_cast<size_t>(b)] = row(before, level_in_block(t.layout, b + 1));
    t.rows = t.old_rows;
    if (t.failure.empty()) {
      // Pinned layouts keep their rows but still get thresholds derived from them.
      if (!pinned_layout(t.layout)) t.rows = derive_rows(t.layout, t.ink, before);
      // The new rows go into a copy that replaces the table only once the thresholds work out, so
      // a refused layout leaves no half-made change behind.
      InkTable with = table;
      for (int b = 0; b < 3; ++b) row(with, level_in_block(t.layout, b + 1)) = t.rows[static_cast<size_t>(b)];
      std::optional<Thresholds> m = derive_thresholds(t.layout, t.ink, with);
      if (!m) t.failure = "the solution takes so much of the ink that the stars cannot tell lines apart (" +
                          std::to_string(t.ink[0]) + "/" + std::to_string(t.ink[1]) + "/" +
                          std::to_string(t.ink[2]) + " units)";
      else {
        t.minutes = *m;
        table = with;
      }
    }
    all_ok = all_ok && t.failure.empty();
  }

  std::printf("%4s  %-4s  %-11s %-26s %s\n", "lay", "", "ink 1/2/3", "rows L/L+200/L+400", "minute1/2/3");
  int rows_changed = 0, minutes_changed = 0;
  for (const LayoutTuning& t : layouts) {
    print_row(t);
    if (!t.failure.empty()) continue;
    for (int b = 0; b < 3; ++b) rows_changed += t.rows[static_cast<size_t>(b)] != t.old_rows[static_cast<size_t>(b)];
    minutes_changed += !(t.minutes == t.old_minutes);
  }
  if (o.write) {
    // Unchanged levels are not rewritten, which spares their files a mere change of formatting.
    for (const LayoutTuning& t : layouts)
      if (t.failure.empty() && !(t.minutes == t.old_minutes)) write_thresholds(level_file(o, t.layout), t.minutes);
    if (table != before) write_text_file(csv, game::format_ink_table(table));
  }
  std::printf("tune: %zu layouts, %d rows and %d layouts' thresholds %s%s\n", layouts.size(), rows_changed,
              minutes_changed, o.write ? "changed and written" : "to change (--write stores them)",
              all_ok ? "" : "; failed layouts are left as they were");
  // Kept after a failure, because the message for a play that did not report points there.
  if (all_ok) std::filesystem::remove_all(work);
  return all_ok ? 0 : 1;
}

}  // namespace mnau::app
