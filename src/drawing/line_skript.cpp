#include "drawing/line_skript.h"

#include "platform/engine/require.h"
#include "platform/engine/scene.h"
#include "platform/render/line_renderer.h"

namespace mnau::game {

using namespace platform;

void line_skript::start() {
  ciara_ = &require_component<LineRenderer>(node(), "line_skript needs a LineRenderer beside it");
  ciara_->set_enabled(true);
}

void line_skript::update() {
  if (!ciara_) return;
  if (objekty.size() < 2) {
    // A line through fewer than two objects is no line (also once the others are gone).
    if (ciara_->position_count() != 0) ciara_->set_position_count(0);
    return;
  }
  ciara_->set_position_count(static_cast<int>(objekty.size()));
  // A destroyed entry leaves the list; the ones after it move up and are placed next frame.
  for (size_t i = 0; i < objekty.size(); ++i) {
    if (Node* n = objekty[i].get(); n && !n->destroy_pending())
      ciara_->set_position(static_cast<int>(i), n->position());
    else
      objekty.erase(objekty.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace mnau::game
