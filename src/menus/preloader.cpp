/*
 * Starts the game state, then loads the game scene in the background, held back until kHold
 * seconds have passed, while each update refreshes the bar.
 */
#include "menus/preloader.h"

#include <algorithm>

#include "core/game.h"
#include "core/menu.h"
#include "core/scene_lookup.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_manager.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"

namespace mnau::game {

using namespace platform;

void preloader_skript::start() { _game::spusti_hru(); }

void load_scene::start() {
  Engine& e = *engine();
  zaciatok_ = e.time().time();
  if (Node* bar = find_object("Canvas/bar"))
    if (Node* fill = bar->find("vypln")) vypln_ = fill->get_component<Image>();
  load_ = e.scenes().load_in_background(kGameScene);
  load_->allow_activation = false;
  tween::delayed_call(kHold, [this] { load_->allow_activation = true; }).guard(*this);
  // Sets the bar at once instead of leaving the fill from the content for a frame.
  update();
}

float load_scene::podiel() const {
  const float shown = static_cast<float>((engine()->time().time() - zaciatok_) / kHold);
  // Progress 0.9 counts as fully loaded. Half a second in with progress 0.9, the bar shows
  // min(0.25, 1) = 0.25.
  const float loaded = load_ ? load_->progress() / 0.9f : 0.0f;
  return std::clamp(std::min(shown, loaded), 0.0f, 1.0f);
}

void load_scene::update() {
  if (vypln_) vypln_->set_fill_amount(podiel());
}

}  // namespace mnau::game
