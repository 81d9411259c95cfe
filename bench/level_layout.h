#pragma once
// The static part of the benchmarks' busy level: floor, two walls and 37 tilted ledges.
#include "platform/engine/scene.h"
#include "platform/physics/collider.h"

namespace mnau::bench {

inline void add_level_boxes(platform::Scene& scene) {
  using namespace platform;
  auto add_box = [&](Vec2 at, Vec2 size, float rot) {
    Node* n = scene.create_node("stena");
    n->set_position(Vec3(at, 0));
    n->set_rotation(rot);
    n->add_component<BoxCollider2D>().set_size(size);
  };
  add_box({0, -0.5f}, {40, 1}, 0);
  add_box({-20, 10}, {1, 22}, 0);
  add_box({20, 10}, {1, 22}, 0);
  for (int i = 0; i < 37; ++i)
    add_box({-17.0f + float(i % 10) * 3.8f, 2.0f + float(i / 10) * 3.5f}, {2.0f, 0.4f}, float((i * 37) % 30) - 15);
}

}  // namespace mnau::bench
