#pragma once
// Gadgets dropped into the real game scene at level 1 from their prefabs, with the cat.
#include <string>

#include "../cat/cat_fixture.h"
#include "platform/resources/resources.h"

namespace mnau::test {

// A copy of a gadget prefab in the running level, at a world point.
inline platform::Node& gadget(const std::string& prefab, platform::Vec2 at, float rotation = 0) {
  auto& res = platform::Resources::current();
  platform::Node* n = platform::instantiate(res.prefab(prefab), &level_node());
  n->set_position(platform::Vec3(at, 0));
  n->set_rotation(rotation);
  return *n;
}

// Runs until t0 + seconds of game time.
inline void run_until(HeadlessGame& g, double t0, double seconds) {
  while (g.time() < t0 + seconds - 1e-6) g.frames(1);
}

inline platform::Collider2D& collider_of(platform::Node& n) { return *n.get_component<platform::Collider2D>(); }

}  // namespace mnau::test
