#pragma once
// `mnau tune`: the star thresholds and the remaining-ink rows of layouts, derived from
// their stored solutions as measured in the real game.
//
// For each layout, the stored solution of each of its three levels (L, L + 200,
// L + 400) is played with ink to spare, counting the ink units it takes (n). With the
// slack of two vertices for the finishing touches of a real hand:
//   - the row of a level, when it is not one of the pinned rows (layouts 1-20, 91, 92,
//     179 and 200 in every block), is the largest whole percentage T in 45..97 whose
//     budget B leaves the solution's share (n + 2) / B at most 30 %. So the one-star
//     threshold, 90 % of the budget, lets a clumsy line take three times the ink of the
//     good one, while a tight budget still shows which line was good. The range keeps
//     the pinned extremes (42 and 44, 98) the table's own.
//     The three levels share one row, set by the block that needs the most, except
//     where the table already tells the blocks apart (block 2 from block 1, block 3 from
//     block 2): there each side gets its own row, one whole percent apart at least, the
//     more food the more ink. The places of those differences stay where they are.
//   - the thresholds of the layout: u = the largest share (n + 2) / B in percent over
//     its three levels with the rows as they end up; minute1 = u + 3 rounded up to a
//     multiple of 5 (three stars need the good line, with a margin of about two
//     vertices more); minute3 = 90 (one star for any line that fits the ink);
//     minute2 halfway between, rounded to a multiple of 5. A solution with u + 3 above
//     80 leaves no room between the stars and is an error.
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "drawing/ink_table.h"

namespace mnau::app {

struct TuneOptions {
  int first = 1, last = 200;  // layouts, inclusive
  int jobs = 0;               // worker processes; 0: one per core
  bool write = false;         // store the results (else only print them)
  std::filesystem::path assets_dir;
  std::filesystem::path solutions_dir;
};

struct Thresholds {
  int minute1 = 0, minute2 = 0, minute3 = 0;
  bool operator==(const Thresholds&) const = default;
};

// Ink units each level of the layout's three blocks takes with its stored solution.
using BlockInk = std::array<int, 3>;

// Layouts whose rows are fixed in every block.
bool pinned_layout(int layout);

// The rows of levels layout, layout + 200, layout + 400 for a layout that is not pinned;
// `table` is the table as it stands (it tells where the blocks differ).
std::array<float, 3> derive_rows(int layout, const BlockInk& ink, const game::InkTable& table);

// The thresholds for the rows of `table`; nullopt when the solution takes too much of
// the ink for three stars to mean anything (see above).
std::optional<Thresholds> derive_thresholds(int layout, const BlockInk& ink, const game::InkTable& table);

// Measures, derives, prints a row per layout and a summary, and with write stores the
// rows and thresholds. Returns 0 when every layout of the range with a level file was
// tuned, 1 when one failed (it is left as it was). Content errors throw ContentError.
int run_tune(const TuneOptions& options);

}  // namespace mnau::app
