#pragma once
// The developer panel's level jump: what counts as a level number in its field.
#include <optional>
#include <string_view>

namespace mnau::game {

// The level a text names: a whole number from 1 to the last level, nothing else
// (no sign, no spaces inside, no fraction); surrounding spaces are allowed.
std::optional<int> cislo_levelky(std::string_view text);

}  // namespace mnau::game
