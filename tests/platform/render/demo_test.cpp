// The demo art in a small level-like scene: drawn headless, written as a screenshot
// and checked at a few telling pixels.
#include <cmath>
#include <filesystem>

#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_burst.h"
#include "platform/render/soft_body_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/softbody/soft_body.h"
#include "render_fixture.h"

namespace mnau::platform::test {
namespace {

// A wavy drawn line as a textured strip (what the path-line kit makes), u along it.
Mesh wavy_strip(Vec2 from, Vec2 to, float width, Color c) {
  // Each pass adds one cross-section, so 41 sections give 82 vertices and the 40 quads between
  // them give 240 indices.
  Mesh m;
  const int n = 40;
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / n;
    // The sine runs through one full period, so the strip meets the straight line at both ends and
    // again at t = 0.5, with its peaks 0.4 above and below it.
    Vec2 p = Vec2::lerp(from, to, t) + Vec2{0, 0.4f * std::sin(t * 2 * kPi)};
    // This is the derivative of the line above divided by the length, so it points along the
    // curve. The two points must differ, or the division by the length has no meaning.
    Vec2 d =
        (to - from).normalized() + Vec2{0, 0.4f * 2 * kPi * std::cos(t * 2 * kPi) / (to - from).length()};
    // The tangent turned by a quarter gives the side direction; half the width to each side makes
    // the strip as wide as asked, even on its slopes.
    Vec2 nrm = Vec2{-d.y, d.x}.normalized() * (width * 0.5f);
    m.positions.push_back(p + nrm);
    m.positions.push_back(p - nrm);
    m.uvs.push_back({t, 0});
    m.uvs.push_back({t, 1});
    m.colors.push_back(c);
    m.colors.push_back(c);
    if (i < n) {
      int a = 2 * i;
      // For i = 0 the quad is 0, 1, 2 and 1, 3, 2. The last section has no follower, so it adds no
      // indices and none goes past 81.
      m.indices.insert(m.indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
  }
  return m;
}

class DemoTest : public RenderFixture {
 protected:
  void SetUp() override {
    // The base class builds the host, which is kept; only its engine is replaced below, because
    // the art folder is handed over when an engine is constructed.
    RenderFixture::SetUp();
    EngineConfig ec;
    ec.assets_dir = MNAU_TEST_ASSETS;
    ec.headless = true;
    engine.reset();
    engine = std::make_unique<Engine>(ec);
    host->set_size(960, 540);
    // The pointer set by the base class belongs to the engine just destroyed, so it has to be
    // taken again.
    renderer = &Renderer::install(*engine, *host);
  }
  SpriteRenderer& sprite(const char* name, const char* path, Vec2 pos, float height, int order = 0,
                         const char* layer = "Default") {
    Node* n = scene().create_node(name);
    n->set_local_position({pos, 0});
    auto& r = n->add_component<SpriteRenderer>();
    r.sprite.path = path;
    // The width follows from the picture's own proportions: a 200 x 100 picture drawn 0.6 high
    // becomes 1.2 wide.
    Vec2 nat = renderer->textures().natural_size(path);
    r.size = {height * nat.x / nat.y, height};
    r.sorting_order = order;
    r.sorting_layer = layer;
    return r;
  }
};

TEST_F(DemoTest, LevelLikeSceneLooksRight) {
  // Ten units over 540 px make 54 px per unit, so about 17.8 units are visible across.
  Camera& cam = add_camera(5, {0.56f, 0.83f, 1, 1});
  sprite("backdrop", "art/demo/backdrop.svg", {0, 0}, 10, 0, "Background");
  auto& plank = sprite("plosina", "art/demo/platform.svg", {-3.5f, -2.5f}, 0.6f);
  plank.node().set_local_rotation(-8);
  sprite("plosina2", "art/demo/platform.svg", {4.5f, -1.2f}, 0.6f);
  auto& cat = sprite("macka", "art/demo/cat.svg", {-5, -1.2f}, 1.8f, 5);
  sprite("jedlo", "art/demo/fish.svg", {5.2f, -0.3f}, 1.0f, 5);
  auto& star = sprite("hviezda", "art/demo/star.svg", {-7.2f, 4}, 0.9f);
  star.node().set_local_rotation(12);
  for (int i = 0; i < 3; ++i) sprite("coin", "art/demo/coin.svg", {5.6f + i * 0.75f, 4.2f}, 0.6f);

  Node* line = scene().create_node("ciara");
  auto& strip = line->add_component<MeshRenderer>();
  strip.texture.path = "art/demo/line_crayon.svg";
  strip.mesh = wavy_strip({-2.5f, -0.5f}, {3, 0.2f}, 0.35f, {0.93f, 0.3f, 0.45f, 1});
  strip.sorting_order = 3;

  Node* guide = scene().create_node("hint");
  auto& hint = guide->add_component<LineRenderer>();
  hint.points = {{-2, 2.5f}, {0, 3.2f}, {2, 2.6f}};
  hint.width = 0.08f;
  hint.set_color({1, 1, 1, 0.7f});

  // A second cat as a soft body, squashed as if it had just landed.
  Node* soft = scene().create_node("macka_jelly");
  soft->set_local_position({2.3f, -2.8f, 0});
  // The body is set up while its node is inactive; the loop below needs its points, so the node is
  // activated first.
  soft->set_active(false);
  auto& body = soft->add_component<SoftBody>();
  body.radius = 0.8f;
  body.point_count = 24;
  body.gravity_scale = 0;
  auto& look = soft->add_component<SoftBodyRenderer>();
  look.texture.path = "art/demo/cat.svg";
  look.sorting_order = 5;
  soft->set_active(true);
  for (int i = 0; i < body.point_count_built(); ++i) {
    PointMass p = body.point_mass_at(i);
    // This must match the node's position above, since the offsets are scaled around it: a point
    // 0.8 to the side moves out to 0.944.
    Vec2 c{2.3f, -2.8f};
    Vec2 d = p.position - c;
    p.position = c + Vec2{d.x * 1.18f, d.y * 0.8f - (d.y < 0 ? 0 : 0.0f)};
    body.set_point_mass(i, p);
  }

  Node* fx = scene().create_node("particles_konfety");
  fx->set_local_position({0, 1, 0});
  auto& burst = fx->add_component<ParticleBurst>();
  burst.count = 80;
  burst.sprite.path = "art/demo/confetti.svg";
  burst.colors = {{1, 0.35f, 0.4f, 1}, {1, 0.85f, 0.2f, 1}, {0.3f, 0.75f, 1, 1}, {0.5f, 0.9f, 0.4f, 1}};
  burst.start_size = burst.end_size = 0.22f;
  burst.end_color = {1, 1, 1, 0.6f};
  burst.speed_min = 3;
  burst.speed_max = 7;
  burst.spin_min = -360;
  burst.spin_max = 360;
  burst.random_rotation = true;
  burst.gravity = {0, -6};
  burst.sorting_order = 10;
  burst.play();
  engine->run_for(0.35);

  auto path = std::filesystem::path(::testing::TempDir()) / "mnau_render_demo.png";
  // The request has to come before the frame that is to be saved.
  renderer->request_screenshot(path);
  engine->frame(1.0 / 60);
  ASSERT_EQ(renderer->last_screenshot(), path);

  auto s = renderer->render_to_surface();
  // Orange fur just above the cat's snout, dark eye, sky in the top middle.
  Rgb fur = pixel_at(s.get(), cam.world_to_screen(cat.node().position().xy() + Vec2{0, 0.6f}));
  // Wide limits rather than exact colours leave room for shading and smoothed edges in the art.
  EXPECT_GT(fur.r, 200);
  EXPECT_GT(fur.g, 100);
  EXPECT_LT(fur.b, 130);
  Rgb sky = pixel_at(s.get(), {480, 8});
  EXPECT_GT(sky.b, 200);
  EXPECT_GT(sky.g, 180);
  // The strip is tinted pink in its middle.
  Rgb pink = pixel_at(s.get(), cam.world_to_screen({0.25f, -0.15f + 0.4f * std::sin(0.5f * 2 * kPi)}));
  // The sample is the strip's midpoint: (0.25, -0.15) lies halfway between its ends, and the sine
  // is zero there.
  EXPECT_GT(pink.r, 200);
  EXPECT_LT(pink.g, 140);
}

}  // namespace
}  // namespace mnau::platform::test
