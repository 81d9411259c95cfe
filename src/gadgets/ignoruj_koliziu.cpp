/*
 * Pairs the node's own collider with that of each listed object once, at start, and has the
 * physics ignore each pair.
 */
#include "gadgets/ignoruj_koliziu.h"

#include "platform/engine/require.h"
#include "platform/engine/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/queries.h"

namespace mnau::game {

using namespace platform;

namespace {
// Errors are reported at the filter node, with the colliderless object's path in the message, so
// both can be found.
Collider2D& prvy_collider(const Node& n, const Node& filter, const std::string& field) {
  Collider2D* c = n.get_component<Collider2D>();
  if (!c)
    throw content_error_at(filter, "", field, "object '" + n.path() + "' has no collider");
  return *c;
}
}  // namespace

void ignoruj_koliziu::start() {
  // A filter with an empty list needs no collider of its own.
  if (objekty.empty()) return;
  Collider2D& moj = prvy_collider(node(), node(), "ignoruj_koliziu");
  for (size_t i = 0; i < objekty.size(); ++i) {
    Node* n = objekty[i].get();
    if (!n) continue;  // gone before the level started
    physics2d::ignore_collision(moj, prvy_collider(*n, node(), "ignoruj_koliziu.objekty[" + std::to_string(i) + "]"));
  }
}

}  // namespace mnau::game
