#pragma once
// The verifier report's pictures:
//   difficulty.png     the difficulty figure (0-10, app/difficulty.h) of each layout by
//                      its level number, with axes, ticks and labels;
//   contact_sheet.png  the layouts' thumbnails ("urovne/NNN", made at build time) in a
//                      grid, the level number under each (a missing one shows as such).
// Both throw std::runtime_error naming the file they could not write.
#include <filesystem>
#include <utility>
#include <vector>

namespace mnau::app {

// (level, figure) pairs, in any order.
void write_difficulty_plot(const std::vector<std::pair<int, double>>& figures, const std::filesystem::path& file);

void write_contact_sheet(const std::vector<int>& layouts, const std::filesystem::path& assets_dir,
                         const std::filesystem::path& file);

}  // namespace mnau::app
