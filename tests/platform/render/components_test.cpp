// Camera mapping, renderer components from content, and particle bursts.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "platform/engine/content_error.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_burst.h"
#include "platform/render/render_components.h"
#include "platform/render/sprite_renderer.h"
#include "platform/resources/resources.h"
#include "render_fixture.h"

namespace mnau::platform::test {
namespace {

TEST(CameraTest, WorldAndScreenRoundTripAtEveryAspect) {
  struct Case {
    Vec2 screen;
    float ortho;
    Vec3 position;
  };
  for (const Case& c : {Case{{1920, 1080}, 5, {0, 0, -10}}, Case{{1024, 768}, 7.5f, {3, -2, -10}},
                        Case{{1280, 720}, 2, {-40, 12, 0}}}) {
    Engine e;
    // The mapping depends on the input's screen size, so it is set before the camera is asked for
    // anything.
    e.input().set_screen_size(c.screen);
    Node* n = e.scenes().active().create_node("cam");
    n->set_local_position(c.position);
    auto& cam = n->add_component<Camera>();
    cam.orthographic_size = c.ortho;
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    // The centre of the view is the camera, the top edge is ortho above it.
    Vec2 centre = cam.world_to_screen(c.position.xy());
    EXPECT_NEAR(centre.x, c.screen.x / 2, 1e-3);
    EXPECT_NEAR(centre.y, c.screen.y / 2, 1e-3);
    Vec2 top_left = cam.screen_to_world({0, 0});
    // Screen y grows downwards: pixel (0, 0) is the top left corner, and its world y is the
    // camera's plus ortho.
    EXPECT_NEAR(top_left.y, c.position.y + c.ortho, 1e-4);
    // Half the width is ortho times the aspect. In the first case that is 5 * 1920 / 1080, about
    // 8.89 units to the left of the camera.
    EXPECT_NEAR(top_left.x, c.position.x - c.ortho * c.screen.x / c.screen.y, 1e-4);
    for (Vec2 w : {Vec2{0, 0}, Vec2{1.5f, -2.25f}, Vec2{-7, 3}}) {
      // A mistake made equally in both directions would cancel out in a round trip, so this check
      // leans on the fixed points tested above.
      Vec2 back = cam.screen_to_world(cam.world_to_screen(w));
      EXPECT_NEAR(back.x, w.x, 1e-4);
      EXPECT_NEAR(back.y, w.y, 1e-4);
    }
    Vec2 v = cam.world_to_viewport(cam.viewport_to_world({0.25f, 0.75f}));
    EXPECT_NEAR(v.x, 0.25f, 1e-5);
    EXPECT_NEAR(v.y, 0.75f, 1e-5);
  }
}

TEST_F(RenderFixture, DrawingMatchesTheCameraAt4To3) {
  // With a half height of 3, the 150 px cover 6 units, which makes 25 px a unit.
  start(200, 150);
  Camera& cam = add_camera(3);
  Node* n = scene().create_node("dot");
  n->set_local_position({2.5f, -1.5f, 0});
  auto& r = n->add_component<SpriteRenderer>();
  r.sprite.path = "art/red.svg";
  r.size = {0.4f, 0.4f};
  auto s = frame();
  Vec2 p = cam.world_to_screen({2.5f, -1.5f});
  EXPECT_EQ(pixel_at(s.get(), p), (Rgb{255, 0, 0}));
  // The dot reaches about 5 px from its centre, so 12 px further down has to be background.
  EXPECT_EQ(pixel_at(s.get(), p + Vec2{0, 12}), (Rgb{0, 0, 0}));  // 0.4 units = 10 px here
}

// --- content ---

class ContentTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // Both calls must come before load(): the types named in the JSON have to be registered, and
    // load() asks the engine for its Resources module.
    register_render_components();
    install_resources(*engine);
  }
  // The JSON is first built into a tree, and the node returned is an instance of that tree, so a
  // loaded field has also survived one copy. The path given here is the file name that a
  // ContentError reports.
  Node* load(const char* json) {
    auto tree = engine->module<Resources>()->build_tree(Json::parse(json), "prefabs/test.json");
    return instantiate(*tree, nullptr);
  }
};

TEST_F(ContentTest, RenderersLoadFromContent) {
  Node* n = load(R"({"name": "obj", "components": [
      {"type": "SpriteRenderer", "sprite": {"path": "art/split.svg", "region": [0.5, 0, 0.5, 1]},
       "pixels_per_unit": 50, "color": [1, 1, 1, 0.5], "sorting_layer": "Foreground", "sorting_order": 3,
       "flip_y": true, "visible": false},
      {"type": "LineRenderer", "points": [[0, 0], [1, 2]], "width": 0.25, "use_world_space": false},
      {"type": "ParticleBurst", "count": 12, "colors": [[1, 0, 0, 1], [0, 0, 1, 1]], "spread": 90,
       "sprite": "art/red.svg"},
      {"type": "MeshRenderer", "texture": "art/red.svg",
       "mesh": {"positions": [[0, 0], [1, 0], [0, 1]], "uvs": [[0, 0], [1, 0], [0, 1]], "indices": [0, 1, 2]}}]})");
  auto* s = n->get_component<SpriteRenderer>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->sprite.path, "art/split.svg");
  EXPECT_EQ(s->sprite.region, (RectF{0.5f, 0, 0.5f, 1}));
  // 0.5 has an exact binary form, so the alpha can be compared without a tolerance.
  EXPECT_EQ(s->color().a, 0.5f);
  EXPECT_EQ(s->sorting_layer, "Foreground");
  EXPECT_EQ(s->sorting_order, 3);
  EXPECT_TRUE(s->flip_y);
  EXPECT_FALSE(s->visible);
  // Half of a 200 x 100 drawing at 50 px per unit.
  EXPECT_EQ(s->drawn_size(), (Vec2{2, 2}));
  auto* l = n->get_component<LineRenderer>();
  EXPECT_EQ(l->points.size(), 2u);
  EXPECT_FALSE(l->use_world_space);
  auto* p = n->get_component<ParticleBurst>();
  EXPECT_EQ(p->count, 12);
  EXPECT_EQ(p->colors.size(), 2u);
  EXPECT_EQ(p->sprite.path, "art/red.svg");
  auto* m = n->get_component<MeshRenderer>();
  EXPECT_EQ(m->mesh.indices.size(), 3u);

  // Copies keep every field.
  Node* copy = instantiate(*n, nullptr);
  // A field left out when a component is copied would show up here as a difference from the
  // source.
  EXPECT_EQ(copy->get_component<SpriteRenderer>()->sprite, s->sprite);
  EXPECT_EQ(copy->get_component<MeshRenderer>()->mesh.positions, m->mesh.positions);
}

TEST_F(ContentTest, BadRendererFieldsNameTheField) {
  struct Case {
    const char* component;
    const char* field;
  };
  for (
      const Case& c : {
          // In order: a region wider than the picture, a sprite that is a number, a misspelt key,
          // indices past the only position, an index count that does not divide by three, and a
          // point that is not a pair.
          Case{R"({"type": "SpriteRenderer", "sprite": {"path": "a.svg", "region": [0, 0, 2, 1]}})",
               "sprite"},
          Case{R"({"type": "SpriteRenderer", "sprite": 5})", "sprite"},
          Case{R"({"type": "SpriteRenderer", "sprite": {"path": "a.svg", "regoin": [0, 0, 1, 1]}})",
               "sprite"},
          Case{R"({"type": "MeshRenderer", "mesh": {"positions": [[0, 0]], "indices": [0, 1, 2]}})", "mesh"},
          Case{
              R"({"type": "MeshRenderer", "mesh": {"positions": [[0, 0], [1, 0], [1, 1]], "indices": [0, 1]}})",
              "mesh"},
          Case{R"({"type": "LineRenderer", "points": [[0, 0], "x"]})", "points"},
      }) {
    SCOPED_TRACE(c.component);
    // The component is wrapped in the smallest valid node, so the only thing wrong is the field
    // under test.
    std::string json = std::string(R"({"name": "obj", "components": [)") + c.component + "]}";
    try {
      load(json.c_str());
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "prefabs/test.json");
      // The name is searched for, not compared, because the reported field may carry more than the
      // bare name, such as the component's type in front.
      EXPECT_NE(e.field().find(c.field), std::string::npos) << e.what();
    }
  }
}

TEST(SortingLayersTest, FromSettings) {
  // The layer list is global, so it is saved here and put back on the last line. Keep the checks
  // in between as EXPECT: a failing ASSERT would return early and leave the changed list to later
  // tests.
  SortingLayers saved = SortingLayers::global();
  apply_sorting_layers(Json::parse(R"({"sorting_layers": ["Back", "Default", "Front"]})"));
  // A name listed earlier gets the lower rank.
  EXPECT_LT(SortingLayers::global().rank("Back"), SortingLayers::global().rank("Front"));
  // Unknown names draw with Default.
  EXPECT_EQ(SortingLayers::global().rank("nowhere"), SortingLayers::global().rank("Default"));
  apply_sorting_layers(Json::parse(R"({"sorting_layers": ["Front"]})"));
  // The file leaves out Default, so it is added in front of the listed names.
  EXPECT_EQ(SortingLayers::global().names(), (std::vector<std::string>{"Default", "Front"}));
  apply_sorting_layers(Json::parse(R"({"app_id": "x"})"));  // absent: unchanged
  EXPECT_EQ(SortingLayers::global().names().size(), 2u);
  try {
    apply_sorting_layers(Json::parse(R"({"sorting_layers": ["A", 3]})"));
    ADD_FAILURE() << "accepted";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.field(), "sorting_layers");
  }
  SortingLayers::global() = saved;
}

// --- particles ---

class ParticleTest : public RenderFixture {
 protected:
  // The burst is only configured here and emits nothing until play() is called. Its lifetimes of
  // 0.5 to 1 second are what the run times in the tests below are measured against.
  ParticleBurst& add_burst(const char* name = "particles_konfety") {
    Node* n = scene().create_node(name);
    auto& p = n->add_component<ParticleBurst>();
    p.count = 40;
    p.lifetime_min = 0.5f;
    p.lifetime_max = 1.0f;
    p.speed_min = 1;
    p.speed_max = 3;
    p.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    return p;
  }
};

TEST_F(ParticleTest, BurstCountAndLifetimes) {
  auto& p = add_burst();
  // A frame passes before play() to show that the component does not start by itself.
  engine->frame(1.0 / 60);
  EXPECT_EQ(p.alive_count(), 0u);
  p.play();
  // play() emits the whole count at once, so the particles can be inspected before any further
  // frame runs.
  ASSERT_EQ(p.alive_count(), 40u);
  for (const Particle& q : p.particles()) {
    EXPECT_GE(q.lifetime, 0.5f);
    EXPECT_LE(q.lifetime, 1.0f);
    float speed = q.velocity.length();
    // The length is worked out again from the velocity's components, so rounding may take it
    // slightly outside the range.
    EXPECT_GE(speed, 1 - 1e-4f);
    EXPECT_LE(speed, 3 + 1e-4f);
  }
  // Halfway some are gone, after the longest lifetime all are.
  engine->run_for(0.75);
  // 0.75 lies midway between the shortest and longest lifetime, so some of the 40 particles should
  // have ended and some not.
  EXPECT_GT(p.alive_count(), 0u);
  EXPECT_LT(p.alive_count(), 40u);
  // Particles that have ended leave the list, so those still in it are younger than their
  // lifetime.
  for (const Particle& q : p.particles()) EXPECT_GT(q.lifetime, q.age);
  // The total is now 0.75 + 0.3 = 1.05 seconds, past the longest lifetime of 1.
  engine->run_for(0.3);
  EXPECT_EQ(p.alive_count(), 0u);
  EXPECT_FALSE(p.is_alive());
}

TEST_F(ParticleTest, SameSeedSameBurst) {
  auto run = [this](uint64_t seed) {
    // Seeding right before the burst makes its random draws independent of whatever the earlier
    // runs used up.
    engine->random().set_seed(seed);
    auto& p = add_burst();
    p.gravity = {0, -5};
    p.play();
    engine->run_for(0.25);
    // Taken before the node and its component are destroyed below.
    auto out = p.particles();
    p.node().destroy();
    engine->frame(1.0 / 60);
    return out;
  };
  auto a = run(7), b = run(7), c = run(8);
  // This has to be an ASSERT, since the loop indexes b by the size of a.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // The same seed and the same frame times repeat the same arithmetic, so the values must be
    // equal, not just close.
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].lifetime, b[i].lifetime);
    EXPECT_EQ(a[i].color, b[i].color);
  }
  bool differs = false;
  // The loop ends at the shorter list, and a single differing position is enough.
  for (size_t i = 0; i < std::min(a.size(), c.size()); ++i) differs |= !(a[i].position == c[i].position);
  EXPECT_TRUE(differs);
}

TEST_F(ParticleTest, ConeFollowsNodeRotationAndParticlesStayInWorld) {
  auto& p = add_burst();
  // Without spread the cone shrinks to one line. Direction 0 points along the node's own x axis,
  // and the 90 degree turn below swings it to straight up.
  p.spread = 0;
  p.gravity = {};
  p.direction = 0;
  p.node().set_local_rotation(90);
  p.play();
  for (const Particle& q : p.particles()) {
    EXPECT_NEAR(q.velocity.x, 0, 1e-4);
    EXPECT_GT(q.velocity.y, 0);
  }
  engine->frame(0.1);
  Vec2 before = p.particles()[0].position;
  p.node().set_local_position({100, 0, 0});
  // A frame of zero length takes in the node's move without advancing the particles, so their
  // position must be exactly the same.
  engine->frame(0.0);
  EXPECT_EQ(p.particles()[0].position, before);
}

TEST_F(ParticleTest, ParticlesFinishAfterTheirNodeIsDestroyed) {
  Camera& cam = add_camera();
  auto& p = add_burst();
  // Without speed or gravity the particles stay where they were emitted, so one pixel there tells
  // whether they are still drawn.
  p.speed_min = p.speed_max = 0;
  p.gravity = {};
  p.start_size = p.end_size = 2;
  // White at the start and the end leaves the green from the colour list unchanged and unfaded for
  // the whole lifetime.
  p.start_color = p.end_color = {1, 1, 1, 1};
  p.colors = {{0, 1, 0, 1}};
  p.play();
  engine->frame(1.0 / 60);
  p.node().destroy();
  // The renderer is holding the particles on its own once this frame has dealt with the destroyed
  // node.
  engine->frame(1.0 / 60);
  EXPECT_EQ(renderer->orphan_particle_systems(), 1u);
  auto s = renderer->render_to_surface();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0, 0})), (Rgb{0, 255, 0}));
  // 1.1 seconds is longer than the longest lifetime, so the orphaned system has emptied and is
  // dropped.
  engine->run_for(1.1);
  EXPECT_EQ(renderer->orphan_particle_systems(), 0u);
  s = renderer->render_to_surface();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0, 0})), (Rgb{0, 0, 0}));
}

TEST_F(ParticleTest, TimedEmissionAddsParticlesAtItsRate) {
  auto& p = add_burst();
  // No initial burst, so the particles come from the timed emission alone.
  p.count = 0;
  p.rate = 60;
  p.duration = 0.5f;
  // Far longer than the run, so none ends early and the alive count equals the number emitted.
  p.lifetime_min = p.lifetime_max = 10;
  p.play();
  engine->run_for(1.0);
  // 60 a second for 0.5 seconds gives 30; one more or less is allowed for where the frames fall.
  EXPECT_NEAR(static_cast<double>(p.alive_count()), 30.0, 1.0);
  EXPECT_FALSE(p.is_emitting());
}

TEST(LineRendererTest, PositionCount) {
  LineRenderer l;
  l.set_position_count(2);
  l.set_position(1, Vec3{3, 4, 9});
  l.set_position_count(4);
  // Growing from 2 to 4 repeats the last point, and the z of 9 is dropped because points are
  // two-dimensional.
  EXPECT_EQ(l.points, (std::vector<Vec2>{{0, 0}, {3, 4}, {3, 4}, {3, 4}}));
  l.set_position(7, Vec2{1, 1});  // out of range: ignored
  l.set_position_count(1);
  EXPECT_EQ(l.position_count(), 1);
}

}  // namespace
}  // namespace mnau::platform::test
