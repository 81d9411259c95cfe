#pragma once
// Scene flow: the menu component's buttons that move between the main menu and the
// levels (declared with _menu in core/menu.h), each a switch to the fresh copy of the
// game scene that every game scene preloads; and the menu's panels.
namespace mnau::game {

// Make the menu's operations bindable from content.
void register_scene_flow_actions();
void register_menu_panel_actions();
void register_cheat_menu_actions();

}  // namespace mnau::game
