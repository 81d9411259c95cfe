#pragma once
// The hint: the level's drawn solution ("hint"), revealed over the level and faded
// again when the player finishes a stroke.
namespace mnau::game {

// Reveals the running level's hint (_game::hint) anew from transparent.
void show_hint();
// Fades the hint out; it stays active.
void fade_hint();

}  // namespace mnau::game
