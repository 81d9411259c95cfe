#pragma once
#include "platform/engine/node.h"

namespace mnau::game {

// Full rebuild (strip and colliders) of every path line on root and below it,
// inactive ones included, so a freshly loaded level has all its geometry at once.
void rebuild_path_lines(platform::Node& root);

}  // namespace mnau::game
