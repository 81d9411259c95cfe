#pragma once
// Scene flow: the menu component's buttons that move between the main menu and the
// levels (declared with _menu in core/menu.h), each a switch to the fresh copy of the
// game scene that every game scene preloads.
namespace mnau::game {

// Makes continue, home and restart bindable from content.
void register_scene_flow_actions();

}  // namespace mnau::game
