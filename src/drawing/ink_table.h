#pragma once
// The remaining-ink table: per level, the percentage of ink a tuned solution leaves,
// which the level's ink budget is made from. It is content, written by the level
// tools: a header line and one "level,percent" row per level, levels 1..600 in order.
#include <array>
#include <string>
#include <string_view>

#include "core/level_numbers.h"

namespace mnau::game {

using InkTable = std::array<float, kLevelCount>;

// Under the assets folder, beside the level files.
inline constexpr const char* kInkTableFile = "resources/levels/zostatok_atramentu.csv";

// The table in text; a malformed, short or long table is a ContentError naming the file
// and the line.
InkTable parse_ink_table(std::string_view text, const std::string& file);

// The table as its file holds it (what parse_ink_table reads back unchanged).
std::string format_ink_table(const InkTable& table);

// The ink budget of a level whose row leaves `remaining` percent: (100 - remaining) x 4,
// then the level's multipliers, in single precision one step at a time (the budgets are
// tuned to these exact values).
float ink_budget(int level, float remaining);

}  // namespace mnau::game
