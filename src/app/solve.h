#pragma once
// `mnau solve`: a solver for level authors. It builds candidate strokes from the
// layout's own geometry (the cat's start, the food, the walls and their corners) in
// families - ramps, bridges, walls, cups, levers, loops, taps, and a ramp with a wall
// as two strokes - each with a few parameters, jittered by the seed, and plays them
// through the real game scene and the real pointer path in worker processes:
//   1. every candidate once in the searched level, each family cheapest first and the
//      families in turn, up to half the play budget: those that win with three stars
//      go on;
//   2. those, cheapest first (the ink the play charged), in all three blocks of the
//      layout: each must win with three stars, and at least 8 of 10 seeded perturbed
//      copies (every point moved up to 0.15 units, the seeds of `verify --robust`) must
//      win in each block.
//   3. copies of the answer with its strokes' ends drawn in, or moved a little, go
//      through both rounds again while one of them is cheaper and robust.
// The answer is the cheapest robust solution found. The same seed and
// budget give the same answer whatever the number of workers.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autoplay.h"

namespace mnau::platform {
class Node;
}

namespace mnau::app {

struct SolveOptions {
  int level = 1;       // 1-600: its layout is solved
  int block = 0;       // the block searched in; 0: the level's own
  uint32_t seed = 1;
  int jobs = 0;        // worker processes; 0: one per core
  int max_plays = 1500;  // the search budget, in plays of a level
  bool write = false;  // store the solution as <solutions_dir>/NNN.json
  std::filesystem::path assets_dir;
  std::filesystem::path solutions_dir;
};

struct Box {
  platform::Vec2 lo, hi;
};

// What the candidates are built from, as the level shows it once its cat is placed.
struct LevelGeometry {
  platform::Vec2 cat;
  std::vector<platform::Vec2> food;  // "jedlo", "jedlo2", "jedlo3" as far as they exist
  std::vector<Box> walls;            // solid boxes, hazards left out
  Box frame;
};

// The geometry of a running level object (the food its block shows). Throws
// std::runtime_error when the start marker, a corner or every food item is missing.
LevelGeometry level_geometry(platform::Node& uroven);

struct Candidate {
  std::string family;
  std::vector<Stroke> strokes;
};

// The candidates for a layout: each family cheapest (by drawn length) first, the
// families in turn; the seed jitters their points.
std::vector<Candidate> stroke_families(const LevelGeometry& g, uint32_t seed);

struct SolveResult {
  bool found = false;
  Candidate best;
  int ink = 0;                 // units the searched level charged
  std::string blocks, robust;  // "won 3*" per block, wins of 10 per block
  int plays = 0;               // spent of the budget
  int candidates = 0, screened = 0, screen_wins = 0;
  std::vector<std::string> tried;  // a line per candidate checked in all blocks
};

SolveResult solve(const SolveOptions& options);

// The stored form: {"comment": ..., "level": N, "strokes": [[[x, y], ...], ...]}.
std::string solution_json(int layout, const SolveResult& r, uint32_t seed);

// Solves, prints the result and the strokes, and with write stores them. Returns 0 when
// a robust solution was found, 1 when none was within the budget; a level without a
// layout is a ContentError.
int run_solve(const SolveOptions& options);

}  // namespace mnau::app
