#pragma once
// A level's difficulty, measured through the real game (the level held by verify, every
// play from the same start):
//   search     of kSearchPlays tries a player might think of first, how many win:
//              finding a line is hard when hardly any of them does. The tries are lines
//              from the cat to each food item, starting under the cat or on the ledge by
//              it and drawn over the walls in their way (a stroke is a body: it falls
//              unless something holds it), and an even sample of the solver's stroke
//              families (ramps, bridges, walls, cups, levers, loops, taps), all built
//              from the level's own geometry, seeded;
//   precision  the stored solution with every point moved up to each of kRadii units
//              (kPrecisionCopies seeded copies a radius): how many still win. A
//              forgiving line wins far from where it was drawn, a precise one does not;
//   ink_share  the share of the ink budget the stored solution uses;
//   strokes    the strokes the stored solution needs.
// figure (0-10) = 10 x (0.5 s + 0.3 p + 0.1 i + 0.1 k) with
//   s = 1 - ln(1 + search wins) / ln(1 + search plays)   (1: no try wins, 0: all do)
//   p = 1 - precision wins / precision plays
//   i = ink_share, k = (strokes - 1) / 2 capped at 1.
// Deterministic for the build: fixed seeds, the same tries for the same layout.
#include <array>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/solve.h"

namespace mnau::app {

class LevelSnapshot;

inline constexpr int kSearchPlays = 64;
inline constexpr std::array<float, 4> kRadii{0.3f, 0.6f, 1.0f, 1.5f};
inline constexpr int kPrecisionCopies = 8;
// The formula above, as the plot prints it under the axes.
inline constexpr const char* kFigureNote =
    "10 X (0.5 TRIES THAT FAIL (LOG) + 0.3 PERTURBED SOLUTIONS THAT FAIL + 0.1 INK SHARE + 0.1 EXTRA STROKES)";

struct Difficulty {
  int search_wins = 0, search_plays = 0;
  std::array<int, kRadii.size()> precision_wins{};  // of kPrecisionCopies, per radius
  double ink_share = 0;
  int strokes = 1;

  double search() const;
  double precision() const;
  double figure() const;

  // One line of text (no tabs or newlines) for passing between processes, and back;
  // decode throws std::invalid_argument on a malformed line.
  std::string encode() const;
  static Difficulty decode(const std::string& text);

  // The report's CSV columns (header and cells, comma-separated, no trailing comma).
  static std::string csv_header();
  std::string csv_cells() const;
  static std::string csv_blank();
};

// The first lines a player tries: from the cat to each food item, ending just short of
// it so that the cat slides into it, drawn over the walls in the way that are lower than
// where the line starts, and also beneath an overhang in the way that leaves the cat
// room under it. They start under the cat, or on the ledge by the cat (the
// highest wall top below it within 3 units) so that they lean there. Seeded, the same
// for the same geometry.
std::vector<Candidate> player_lines(const LevelGeometry& g);

// Measures the held level with its stored solution, which won there using the ink
// share `ink_share`. Throws std::runtime_error when the level lacks what the tries are
// built from (start marker, corners, food).
Difficulty measure_difficulty(const LevelSnapshot& level, const std::vector<Stroke>& solution, double ink_share);

}  // namespace mnau::app
