/*
 * Enter and exit callbacks keep a count, so with two colliders inside, one leaving still keeps the
 * sprite of a node named kapsla enabled.
 */
#include "drawing/dotyk_skript.h"

#include "platform/engine/node.h"
#include "platform/render/sprite_renderer.h"

namespace mnau::game {

void dotyk_skript::on_trigger_enter(platform::Collider2D&) { ++pocet_dotykov; }

void dotyk_skript::on_trigger_exit(platform::Collider2D&) { --pocet_dotykov; }

void dotyk_skript::update() {
  if (node().name() != "kapsla") return;
  if (auto* sprite = get_component<platform::SpriteRenderer>()) sprite->set_enabled(pocet_dotykov > 0);
}

}  // namespace mnau::game
