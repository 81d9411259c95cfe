/*
 * Collects a subtree's path lines, inactive ones too, and rebuilds them one by one.
 */
#include "drawing/path_lines.h"

#include "platform/pathline/path_line.h"

namespace mnau::game {

void rebuild_path_lines(platform::Node& root) {
  for (auto* line : root.get_components_in_children<platform::PathLine>(true)) line->full_rebuild();
}

}  // namespace mnau::game
