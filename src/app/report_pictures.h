#pragma once
// The verifier report's pictures:
//   difficulty.png     the difficulty figure (0-10, app/difficulty.h) of each level by
//                      its layout number, a colour per block, with axes, ticks, labels
//                      and each block's running mean over 11 layouts;
//   contact_sheet.png  a slot for every layout of a range in a grid, its number under
//                      it: its thumbnail ("urovne/NNN", made at build time), or a grey
//                      box saying that the layout or its thumbnail is missing.
//   similar_pairs.png  pairs of layouts side by side (their thumbnails), each row headed
//                      by the two numbers and their similarity (app/similarity.h).
// All throw std::runtime_error naming the file they could not write.
#include <filesystem>
#include <utility>
#include <vector>

#include "app/similarity.h"

namespace mnau::app {

// (level, figure) pairs of levels 1-600, in any order; the layout axis reaches
// last_layout at least.
void write_difficulty_plot(const std::vector<std::pair<int, double>>& figures, int last_layout,
                           const std::filesystem::path& file);

// Layouts first-last, inclusive.
void write_contact_sheet(int first, int last, const std::filesystem::path& assets_dir, const std::filesystem::path& file);

void write_pair_sheet(const std::vector<SimilarPair>& pairs, const std::filesystem::path& assets_dir,
                      const std::filesystem::path& file);

}  // namespace mnau::app
