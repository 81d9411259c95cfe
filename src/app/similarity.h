#pragma once
// `mnau similar`: how alike the layouts are, pair by pair, from their object sets.
//
// A layout file's top-level objects (walls, food, the start marker, gadgets; not the
// corners or the hint) become pieces in the frame's units (the frame's width is 1):
// a segment along the object's long side, its thickness and its kind (the prefab, or
// the component types of an object without one). Two pieces of the same kind match
// with a credit that falls from 1 (same place, length and thickness) to 0 at kReach
// apart (the mean distance of the segments' ends, plus half the difference in
// thickness). The pieces are paired greedily, best credit first, and
//   similarity = 2 x (sum of the credits) / (pieces of one + pieces of the other),
// the better of the layout as it is and mirrored left to right (a mirrored layout is
// the same puzzle). 1: the same objects in the same places; 0: nothing in common.
// Pairs at kAlike or above are flagged: at that score a player sees the same level.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace mnau::app {

inline constexpr double kReach = 0.08;  // of the frame's width: 1.6 units of a 20-unit frame
inline constexpr double kAlike = 0.6;

struct LayoutPiece {
  std::string kind;
  platform::Vec2 from, to;  // the same point for a small object
  float thickness = 0;
};

struct LayoutPieces {
  int layout = 0;
  std::vector<LayoutPiece> pieces;
};

// The pieces of a layout file's text; `file` names it in errors. Throws
// platform::ContentError naming the file, the object and the field that is malformed
// (no corners "roh01"/"roh02", or corners that frame no area, among them).
LayoutPieces layout_pieces(const std::string& json_text, const std::string& file, int layout);

double similarity(const LayoutPieces& a, const LayoutPieces& b);

struct SimilarPair {
  int a = 0, b = 0;
  double score = 0;
};

// Every pair, the most alike first.
std::vector<SimilarPair> similar_pairs(const std::vector<LayoutPieces>& layouts);

struct SimilarityOptions {
  int first = 1, last = 200;  // layouts; those without a file are passed over
  int show = 12;              // pairs printed and drawn, at least (every flagged one too)
  std::filesystem::path assets_dir;
  std::filesystem::path report_dir;  // similarity.csv (every pair) and similar_pairs.png
};

// Prints the most alike pairs, flagging those at kAlike or above, and writes the
// report. Returns 0 when no pair is flagged, 1 otherwise; a malformed layout file is a
// ContentError.
int run_similarity(const SimilarityOptions& options);

}  // namespace mnau::app
