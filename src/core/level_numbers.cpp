/*
 * Turns a level number into its level object's name: 201 gives "uroven001".
 */
#include "core/level_numbers.h"

#include "core/scene_lookup.h"

namespace mnau::game {

std::string level_object_name(int level) { return "uroven" + zero_padded(layout_of_level(level), 3); }

}  // namespace mnau::game
