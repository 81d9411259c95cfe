#pragma once
// Whether the cat, where the game placed it at the start of a level, can be seen: its
// body must be clear of the in-level interface (the ink bar and the restart button) on
// a 16:9 and on a 4:3 screen, each framed by the real camera and laid out by the real
// interface layout. Its body may touch an edge and its ear tips brush one by a few
// pixels, as neither hides the cat.
#include <string>
#include <vector>

namespace mnau::platform {
class Node;
}

namespace mnau::app {

// Why the cat of this running level (its node "macka1") is hidden, one reason per
// interface element it starts under; empty when it can be seen. The camera and the
// interface are put back to the current screen size afterwards.
std::vector<std::string> start_hidden_by_interface(platform::Node& level);

}  // namespace mnau::app
