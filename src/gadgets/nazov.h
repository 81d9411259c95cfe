#pragma once
// Level gadgets tell objects apart by their names: the food contains "jedlo", the cat
// "macka", water "voda", lasers "laser".
#include <string_view>

namespace mnau::game {

inline bool nazov_obsahuje(std::string_view meno, std::string_view cast) {
  return meno.find(cast) != std::string_view::npos;
}

}  // namespace mnau::game
