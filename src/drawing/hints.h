#pragma once
// The hint: the level's drawn solution ("hint"), revealed over the level and faded
// again when the player finishes a stroke.
namespace mnau::game {

// Reveals the running level's hint (_game::hint) anew from transparent.
void show_hint();
// Fades the hint out; it stays active.
void fade_hint();
// The hint button's click (DrawLine.hint_btn_click): a rewarded video, whose end
// reveals the hint.
void register_hint_actions();

}  // namespace mnau::game
