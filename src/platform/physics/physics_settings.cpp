/*
 * Holds the process-wide physics settings and fills them from parsed JSON. load() checks each
 * value before using it and turns layer names into indices, then clears the matching bits in the
 * symmetric mask table. A PhysicsWorld copies the values in its constructor, so settings loaded
 * later do not reach worlds that already exist.
 */
#include "platform/physics/physics_settings.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/content_error.h"

namespace mnau::platform {

PhysicsSettings& PhysicsSettings::global() {
  static PhysicsSettings s;
  return s;
}

void PhysicsSettings::set_layers_collide(int a, int b, bool collide) { set_pair(collision_masks, a, b, collide); }

void PhysicsSettings::set_pair(std::array<uint32_t, Layers::kCount>& masks, int a, int b, bool collide) {
  // Both at() calls throw on a bad index before a bit is changed or shifted. Clearing the pair 3,
  // 5 removes bit 5 from masks[3] and bit 3 from masks[5].
  uint32_t& ma = masks.at(size_t(a));
  uint32_t& mb = masks.at(size_t(b));
  if (collide) {
    ma |= 1u << b;
    mb |= 1u << a;
  } else {
    ma &= ~(1u << b);
    mb &= ~(1u << a);
  }
}

void PhysicsSettings::load(const Json& settings, const std::string& file) {
  if (!settings.is_object()) throw ContentError(file, "", "", "settings must be a JSON object");
  // Values collect in a fresh object that replaces *this at the end: a throw leaves the old
  // settings untouched, and entries absent from the file return to their defaults.
  PhysicsSettings next;
  if (auto it = settings.find("physics"); it != settings.end()) {
    const Json& p = *it;
    if (!p.is_object()) throw ContentError(file, "", "physics", "expected an object, got " + p.dump());
    if (auto g = p.find("gravity"); g != p.end()) {
      auto component = [&](size_t i) {
        const Json& c = (*g)[i];
        return c.is_number() && std::fabs(c.get<double>()) <= kMaxGravity;
      };
      // The array and size tests must come before component(), which indexes the array unchecked.
      if (!g->is_array() || g->size() != 2 || !component(0) || !component(1))
        throw ContentError(file, "", "physics.gravity", "expected [x, y] within 1000 m/s², got " + g->dump());
      next.gravity = {(*g)[0].get<float>(), (*g)[1].get<float>()};
    }
    auto read_iterations = [&](const char* key, int& out) {
      auto v = p.find(key);
      if (v == p.end()) return;
      // The range is tested as long long, before narrowing to int could wrap a large number. A
      // float such as 8.0 is refused.
      if (!v->is_number_integer() || v->get<long long>() < 1 || v->get<long long>() > kMaxIterations)
        throw ContentError(file, "", std::string("physics.") + key,
                           "expected an integer from 1 to " + std::to_string(kMaxIterations) + ", got " + v->dump());
      out = v->get<int>();
    };
    read_iterations("velocity_iterations", next.velocity_iterations);
    read_iterations("position_iterations", next.position_iterations);
  }
  if (auto it = settings.find("collision_ignore"); it != settings.end()) {
    const Json& pairs = *it;
    if (!pairs.is_array()) throw ContentError(file, "", "collision_ignore", "expected a list of layer pairs");
    for (size_t i = 0; i < pairs.size(); ++i) {
      const Json& pair = pairs[i];
      std::string field = "collision_ignore[" + std::to_string(i) + "]";
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
        throw ContentError(file, "", field, "expected [\"layer\", \"layer\"], got " + pair.dump());
      int idx[2];
      for (int k = 0; k < 2; ++k) {
        auto layer = Layers::global().index_of(pair[size_t(k)].get<std::string>());
        if (!layer) throw ContentError(file, "", field, "unknown layer '" + pair[size_t(k)].get<std::string>() + "'");
        idx[k] = *layer;
      }
      // Naming the same layer twice stops that layer from colliding with itself.
      next.set_layers_collide(idx[0], idx[1], false);
    }
  }
  *this = next;
}

}  // namespace mnau::platform
