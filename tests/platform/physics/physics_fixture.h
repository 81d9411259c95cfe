/*
 * Each test gets its own engine, and the helpers add nodes and physics components to that engine's
 * active scene, so a test builds its world in a few calls and then advances it with step(). The
 * TriggerLog components attached by logger() append to the fixture's one log, which keeps the
 * order of entries across nodes.
 */
#pragma once
// A headless engine with helpers that build bodies in code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/layers.h"
#include "platform/engine/scene.h"
#include "platform/physics/physics.h"

namespace mnau::test {

using namespace mnau::platform;

// Records trigger callbacks as "node:enter:other" / "node:exit:other".
class TriggerLog final : public Component {
  MNAU_COMPONENT(TriggerLog)
 public:
  std::vector<std::string>* log = nullptr;
  void on_trigger_enter(Collider2D& other) override { add("enter", other); }
  void on_trigger_exit(Collider2D& other) override { add("exit", other); }

 private:
  void add(const char* what, Collider2D& other) {
    // With no log set the callbacks are dropped quietly, so the component can exist before it is
    // given one.
    if (log) log->push_back(node().name() + ":" + what + ":" + other.name());
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  // The settings are shared by the whole process, so they go back to defaults here and again in
  // the destructor.
  PhysicsTest() { PhysicsSettings::global() = PhysicsSettings{}; }
  ~PhysicsTest() override { PhysicsSettings::global() = PhysicsSettings{}; }

  Scene& scene() { return engine.scenes().active(); }
  PhysicsWorld& world() { return scene().system<PhysicsWorld>(); }
  // A frame is given exactly one fixed step of time, so n steps simulate n * kFixedStep seconds.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(Time::kFixedStep);
  }

  Node* node(const std::string& name, Vec2 pos, Node* parent = nullptr) {
    Node* n = scene().create_node(name, parent);
    n->set_position(Vec3(pos, 0));
    return n;
  }
  RigidBody2D& body(Node* n, BodyType type = BodyType::Dynamic) {
    auto& rb = n->add_component<RigidBody2D>();
    rb.set_body_type(type);
    return rb;
  }
  BoxCollider2D& box(Node* n, Vec2 size) {
    auto& c = n->add_component<BoxCollider2D>();
    c.set_size(size);
    return c;
  }
  CircleCollider2D& circle(Node* n, float radius) {
    auto& c = n->add_component<CircleCollider2D>();
    c.set_radius(radius);
    return c;
  }
  // A static floor whose top is at y = 0.
  Node* floor(float width = 40) {
    Node* n = node("floor", {0, -0.5f});
    box(n, {width, 1});
    return n;
  }
  TriggerLog& logger(Node* n) {
    auto& l = n->add_component<TriggerLog>();
    l.log = &log;
    return l;
  }

  std::vector<std::string> log;  // outlives the engine, which may report leaves as it closes
  Engine engine;
};

}  // namespace mnau::test
