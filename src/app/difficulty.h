#pragma once
// A layout's difficulty, measured in its first block through the real game:
//   random_share  the share of a fixed family of random strokes (kRandomStrokes of them,
//                 2-4 points each, seeded, in the same place relative to every layout's
//                 frame) that win the level: what a lucky scribble achieves;
//   ink_share     the share of the ink budget the stored solution uses: how little room
//                 the budget leaves.
// figure = 5 x (1 - random_share) + 5 x ink_share, from 0 (any scribble wins and the
// solution costs nothing) to 10 (no scribble wins and the solution needs all the ink).
#include <vector>

#include "app/autoplay.h"

namespace mnau::app {

inline constexpr int kRandomStrokes = 32;

struct Difficulty {
  int random_wins = 0, random_plays = 0;
  double ink_share = 0;
  double random_share() const { return random_plays ? double(random_wins) / random_plays : 0; }
  double figure() const { return 5 * (1 - random_share()) + 5 * ink_share; }
};

// The random family placed in the frame lo-hi (the same draws for every frame).
std::vector<Stroke> random_strokes(platform::Vec2 lo, platform::Vec2 hi);

}  // namespace mnau::app
