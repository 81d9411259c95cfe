/*
 * Loads physics settings from JSON and checks what a good file sets and how a bad one fails. The
 * first test loads into the global settings and reads the values back through the scene's world,
 * leaving the reset to the fixture. The error cases use a local settings object and expect a
 * ContentError that names both the file and the field.
 */
#include <nlohmann/json.hpp>

#include "physics_fixture.h"
#include "platform/engine/content_error.h"

namespace mnau::test {
namespace {

TEST_F(PhysicsTest, SettingsFileSetsGravityIterationsAndIgnoredLayers) {
  Json j = Json::parse(R"({
    "layers": {"0": "Default"},
    "collision_ignore": [["Water", "UI"], ["Default", "TransparentFX"]],
    "physics": {"gravity": [0, -20], "velocity_iterations": 10, "position_iterations": 4}})");
  PhysicsSettings::global().load(j, "settings.json");
  const auto& s = PhysicsSettings::global();
  EXPECT_EQ(s.gravity, (Vec2{0, -20}));
  EXPECT_EQ(s.velocity_iterations, 10);
  EXPECT_FALSE(s.layers_collide(4, Layers::kUI));
  // One pair in the file blocks the two layers in either order.
  EXPECT_FALSE(s.layers_collide(Layers::kUI, 4));
  EXPECT_FALSE(s.layers_collide(Layers::kTransparentFX, Layers::kDefault));
  EXPECT_TRUE(s.layers_collide(Layers::kDefault, Layers::kDefault));
  EXPECT_EQ(world().gravity(), (Vec2{0, -20}));
  EXPECT_EQ(world().velocity_iterations, 10);
  EXPECT_FALSE(world().layers_collide(Layers::kDefault, Layers::kTransparentFX));
}

TEST(PhysicsSettingsErrors, BadEntriesNameTheField) {
  struct Case {
    const char* json;
    const char* field;
  } cases[] = {
      {R"({"physics": {"gravity": [0]}})", "physics.gravity"},
      {R"({"physics": {"velocity_iterations": 0}})", "physics.velocity_iterations"},
      {R"({"physics": 3})", "physics"},
      {R"({"collision_ignore": [["Default", "nonexistent"]]})", "collision_ignore[0]"},
      {R"({"collision_ignore": [["Default"]]})", "collision_ignore[0]"},
      {R"({"collision_ignore": {"a": "b"}})", "collision_ignore"},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, so a changed gravity below can only come from this case's
    // load.
    PhysicsSettings s;
    try {
      s.load(Json::parse(c.json), "settings.json");
      // Reached only if load() did not throw, which is itself the failure.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "settings.json");
      EXPECT_EQ(e.field(), c.field) << e.what();
    }
    EXPECT_EQ(s.gravity, PhysicsSettings{}.gravity);  // nothing half-applied
  }
}

}  // namespace
}  // namespace mnau::test
