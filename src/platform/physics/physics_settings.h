#pragma once
// World-wide physics constants from the physics block of assets/settings.json: gravity,
// solver iterations and which layers collide. Worlds copy them when they are created.
#include <array>
#include <cstdint>
#include <string>

#include "platform/engine/fields.h"
#include "platform/engine/layers.h"
#include "platform/engine/math.h"

namespace mnau::platform {

struct PhysicsSettings {
  // Solver iterations per step lie in 1..kMaxIterations (more buys nothing visible and a
  // huge count never finishes a step); gravity's parts within kMaxGravity m/s² (100 g).
  static constexpr int kMaxIterations = 100;
  static constexpr double kMaxGravity = 1000;

  Vec2 gravity{0, -9.81f};
  int velocity_iterations = 8;
  int position_iterations = 3;
  // collision_masks[i]: bit j set when layer i collides with layer j. Kept symmetric.
  std::array<uint32_t, Layers::kCount> collision_masks;

  PhysicsSettings() { collision_masks.fill(0xFFFFFFFFu); }
  // Sets or clears the pair in a symmetric mask table (the settings' or a world's own).
  static void set_pair(std::array<uint32_t, Layers::kCount>& masks, int a, int b, bool collide);

  static PhysicsSettings& global();

  bool layers_collide(int a, int b) const { return (collision_masks.at(size_t(a)) >> b) & 1u; }
  void set_layers_collide(int a, int b, bool collide);
  // Every layer whose objects collide with objects on this layer.
  uint32_t mask_of(int layer) const { return collision_masks.at(size_t(layer)); }

  // Reads the whole parsed settings file: "physics": {"gravity": [x, y],
  // "velocity_iterations": n, "position_iterations": n} (ranges above) and "collision_ignore":
  // [["layer a", "layer b"], ...] (names as in Layers::global(), so set layers first).
  // Missing entries keep their defaults; bad ones throw ContentError naming file and field.
  void load(const Json& settings, const std::string& file);
};

}  // namespace mnau::platform
