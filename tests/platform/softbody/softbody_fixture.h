#pragma once
// A headless engine with a floor and helpers that build soft bodies in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/layers.h"
#include "platform/engine/scene.h"
#include "platform/physics/physics.h"
#include "platform/softbody/soft_body.h"

namespace mnau::test {

using namespace mnau::platform;

// Keeps every collision event its node receives.
class CollisionLog final : public Component {
  MNAU_COMPONENT(CollisionLog)
 public:
  std::vector<SoftBodyCollision> events;
  std::vector<std::string> triggers;
  void on_collision(const SoftBodyCollision& c) override { events.push_back(c); }
  void on_trigger_enter(Collider2D& other) override { triggers.push_back("enter:" + other.name()); }
  void on_trigger_exit(Collider2D& other) override { triggers.push_back("exit:" + other.name()); }
};

class SoftBodyTest : public ::testing::Test {
 protected:
  SoftBodyTest() { PhysicsSettings::global() = PhysicsSettings{}; }
  ~SoftBodyTest() override { PhysicsSettings::global() = PhysicsSettings{}; }

  Scene& scene() { return engine().scenes().active(); }
  Engine& engine() { return *engine_; }
  // Starts over with a fresh engine and world (for cases in a table).
  void fresh_world() {
    engine_.reset();
    engine_ = std::make_unique<Engine>();
  }
  PhysicsWorld& world() { return scene().system<PhysicsWorld>(); }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine().frame(Time::kFixedStep);
  }
  Node* node(const std::string& name, Vec2 pos, Node* parent = nullptr) {
    Node* n = scene().create_node(name, parent);
    n->set_position(Vec3(pos, 0));
    return n;
  }
  // A static box; the floor's top is at y = 0.
  Node* box(const std::string& name, Vec2 center, Vec2 size) {
    Node* n = node(name, center);
    n->add_component<BoxCollider2D>().set_size(size);
    return n;
  }
  Node* floor() { return box("podlaha", {0, -0.5f}, {40, 1}); }
  // A soft body configured before it is built: the node is made inactive, set up, then
  // activated, as content would be.
  template <class Setup>
  SoftBody& soft(const std::string& name, Vec2 at, Setup&& setup) {
    Node* n = scene().create_node(name);
    n->set_active(false);
    n->set_position(Vec3(at, 0));
    auto& sb = n->add_component<SoftBody>();
    setup(sb);
    n->set_active(true);
    return sb;
  }
  SoftBody& soft(const std::string& name, Vec2 at) {
    return soft(name, at, [](SoftBody&) {});
  }
  float lowest_point(const SoftBody& sb) {
    float y = 1e9f;
    for (int i = 0; i < sb.point_count_built(); ++i) y = std::min(y, sb.point_mass_at(i).position.y);
    return y;
  }

  std::unique_ptr<Engine> engine_ = std::make_unique<Engine>();
};

}  // namespace mnau::test
