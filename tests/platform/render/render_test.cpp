// Frames drawn by the headless host and read back: what the player would see.
#include <SDL_image.h>

#include <filesystem>
#include <functional>

#include "platform/engine/content_error.h"
#include "platform/render/damage_boxes.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture.h"
#include "render_fixture.h"

namespace mnau::platform::test {
namespace {

// These are compared exactly, which works for samples well inside an opaque shape; blended colours
// go through near() instead.
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};

// Adds a node with a sprite centred on pos, sized in world units. The result refers to the
// component on the node, so tests go on to change its fields before the first frame is drawn.
SpriteRenderer& add_sprite(Scene& s, const char* name, const char* path, Vec2 pos, Vec2 size = {1, 1},
                           Node* parent = nullptr) {
  Node* n = s.create_node(name, parent);
  // The position is local, so with a parent given it counts from the parent and not from the
  // world's origin.
  n->set_local_position({pos, 0});
  auto& r = n->add_component<SpriteRenderer>();
  r.sprite.path = path;
  r.size = size;
  return r;
}

// The failure can only be provoked on a machine without a display; where a window does open, the
// test is skipped rather than failed.
TEST(RenderHostTest, WindowWithoutDisplayFailsWithHint) {
  RenderHostConfig cfg;
  cfg.headless = false;
  auto made = RenderHost::create(cfg);
  if (made.host) GTEST_SKIP() << "this machine has a display";
  EXPECT_TRUE(made.no_display);
  EXPECT_NE(made.error.find("no display"), std::string::npos) << made.error;
}

// Sizes travel from the host to the engine's input at once: after set_size both report the new
// size before any frame has run, and the next frame read back has it too.
TEST_F(RenderFixture, HostKeepsEngineScreenSizeCurrent) {
  EXPECT_EQ(engine->input().screen_size(), (Vec2{320, 180}));
  EXPECT_TRUE(host->accelerated()) << host->renderer_name();
  host->set_size(200, 150);
  EXPECT_EQ(host->pixel_size(), (Vec2{200, 150}));
  EXPECT_EQ(engine->input().screen_size(), (Vec2{200, 150}));
  auto s = frame();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->w, 200);
  EXPECT_EQ(s->h, 150);
}

// At 180 px for 10 units one unit is 18 px, so the sprite at (2, 1) has its centre at pixel (196,
// 72) and is 18 px wide.
TEST_F(RenderFixture, SpriteColourAtItsScreenPosition) {
  Camera& cam = add_camera(5, {0, 0, 0, 1});
  add_sprite(scene(), "red", "art/red.svg", {2, 1});
  auto s = frame();
  ASSERT_TRUE(s);
  Vec2 centre = cam.world_to_screen({2, 1});
  EXPECT_EQ(pixel_at(s.get(), centre), kRed);
  // The sprite is one unit wide: half a unit out is background.
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({2.7f, 1})), kBlack);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({2, 1.7f})), kBlack);
  // The sprite covers x 1.5 to 2.5 and y 0.5 to 1.5, so this sample sits 0.1 units, not quite 2
  // px, inside its lower right corner.
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({2.4f, 0.6f})), kRed);
}

TEST_F(RenderFixture, BackgroundColourAndCameraPosition) {
  Camera& cam = add_camera(5, {0, 0, 1, 1});
  // Camera and sprite both stand at x = 10, so the sprite has to show up in the middle of the
  // screen, pixel (160, 90).
  cam.node().set_local_position({10, 0, -10});
  add_sprite(scene(), "red", "art/red.svg", {10, 0});
  auto s = frame();
  EXPECT_EQ(pixel_at(s.get(), {160, 90}), kRed);
  EXPECT_EQ(pixel_at(s.get(), {10, 10}), kBlue);
}

// Flip, mirroring by scale, tint, hidden and turned sprites; the same on every renderer.
void check_sprite_variants(RenderFixture& f, Scene& scene, Camera& cam,
                           const std::function<SurfacePtr()>& frame) {
  (void)f;
  // The split picture is red on its left half and green on its right.
  add_sprite(scene, "plain", "art/split.svg", {-3, 0}, {2, 1});
  // It covers x from -1 to 1; flipping swaps the halves, so the sample at -0.5 is green where the
  // plain one is red.
  auto& flipped = add_sprite(scene, "flipped", "art/split.svg", {0, 0}, {2, 1});
  flipped.flip_x = true;
  auto& mirrored = add_sprite(scene, "mirrored", "art/split.svg", {3, 0}, {2, 1});
  // A negative scale has to mirror the picture just as flip_x does.
  mirrored.node().set_local_scale({-1, 1, 1});
  auto& tinted = add_sprite(scene, "tinted", "art/red.svg", {0, 3});
  // Half-transparent red over black gives 127.5, which may round either way, hence the tolerant
  // comparison with 128 below.
  tinted.set_color({1, 1, 1, 0.5f});
  auto& hidden = add_sprite(scene, "hidden", "art/red.svg", {0, -3});
  hidden.visible = false;
  auto& bar = add_sprite(scene, "bar", "art/split.svg", {6, 0}, {4, 0.5f});
  // A quarter turn counter-clockwise carries the left end to the bottom. The bar then covers y -2
  // to 2 and only 0.25 to each side of x = 6, so (7.5, 0), which the unturned bar would cover,
  // must be black.
  bar.node().set_local_rotation(90);  // red half ends up below
  auto s = frame();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-3.5f, 0})), kRed);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-2.5f, 0})), kGreen);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-0.5f, 0})), kGreen);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0.5f, 0})), kRed);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({2.5f, 0})), kGreen);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({3.5f, 0})), kRed);
  Rgb half = pixel_at(s.get(), cam.world_to_screen({0, 3}));
  EXPECT_TRUE(near(half, {128, 0, 0})) << half;
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0, -3})), kBlack);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({6, -1.5f})), kRed);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({6, 1.5f})), kGreen);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({7.5f, 0})), kBlack);
}

TEST_F(RenderFixture, SpriteVariants) {
  Camera& cam = add_camera();
  check_sprite_variants(*this, scene(), cam, [this] { return frame(); });
}

TEST_F(RenderFixture, SpriteVariantsOnTheSoftwareRenderer) {
  // This throws away the host and engine made by SetUp and builds new ones, so the camera and
  // sprites have to be added afterwards.
  start(320, 180, /*software=*/true);
  EXPECT_FALSE(host->accelerated());
  EXPECT_TRUE(renderer->context().software());
  Camera& cam = add_camera();
  check_sprite_variants(*this, scene(), cam, [this] { return frame(); });
  // A strip marked plain shows its texture's mean colour there.
  auto& mesh = scene().create_node("strip")->add_component<MeshRenderer>();
  // The square covers y 2 to 4, over the tinted sprite. It was created last, and with equal layer
  // and order that puts it on top.
  mesh.mesh.positions = {{-1, 2}, {1, 2}, {1, 4}, {-1, 4}};
  // The v coordinate is 1 at the lower vertices and 0 at the upper ones, as pictures count their
  // rows from the top.
  mesh.mesh.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  mesh.mesh.indices = {0, 1, 2, 0, 2, 3};
  mesh.texture.path = "art/blue.svg";
  mesh.plain_on_software = true;
  // Prepared copies are reused from frame to frame.
  auto again = frame();
  // The turned bar is sampled again because this second frame may draw it from a copy prepared
  // during the first.
  EXPECT_EQ(pixel_at(again.get(), cam.world_to_screen({6, -1.5f})), kRed);
  EXPECT_EQ(pixel_at(again.get(), cam.world_to_screen({0.5f, 3.5f})), kBlue);
}

// Turned by 90 degrees, the 4 x 0.5 bar covers y -2 to 2 and x -0.25 to 0.25. Distance 1.6 from
// the centre is therefore inside along y and outside along x.
TEST_F(RenderFixture, RotatedSpriteCoversTheTurnedRectangle) {
  Camera& cam = add_camera();
  auto& r = add_sprite(scene(), "bar", "art/red.svg", {0, 0}, {4, 0.5f});
  r.node().set_local_rotation(90);
  auto s = frame();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0, 1.6f})), kRed);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({1.6f, 0})), kBlack);
}

TEST_F(RenderFixture, SlicedSpriteKeepsItsBorders) {
  // The larger screen gives 36 px per unit, so a border of 0.25 units is 9 px thick and samples
  // 0.1 units from an edge are clearly within it. The camera comes after, because start() replaces
  // the scene along with the engine.
  start(640, 360);
  Camera& cam = add_camera();
  // frame.svg: 100 x 100, a red border of 25 around a green middle; at 100 px per unit
  // the border is 0.25 units whatever the drawing size.
  auto& sliced = add_sprite(scene(), "kapsla", "art/frame.svg", {0, 2}, {6, 2});
  sliced.draw_mode = SpriteDrawMode::sliced;
  sliced.slice_border = {0.25f, 0.25f};
  auto& simple = add_sprite(scene(), "plain", "art/frame.svg", {0, -2}, {6, 2});
  auto& turned = add_sprite(scene(), "turned", "art/frame.svg", {-5, 0}, {1, 6});
  turned.draw_mode = SpriteDrawMode::sliced;
  turned.node().set_local_rotation(90);  // lies along x, 6 long and 1 thick
  (void)simple;
  auto s = frame();
  // The left edge is at x = -3 and the border ends at -2.75, so -2.9 is red and -2.4 already
  // belongs to the middle.
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-2.9f, 2})), kRed);    // border
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-2.4f, 2})), kGreen);  // stretched middle
  // The same holds upwards: the top edge is at y = 3 and the border starts at 2.75.
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0, 2.9f})), kRed);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0, 2.6f})), kGreen);
  // Without slicing the border is a quarter of the width, 1.5 units, and reaches from -3 to -1.5.
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-2.4f, -2})), kRed);  // simple: border stretched too
  // After the turn this sprite covers x -8 to -2 and y -0.5 to 0.5. Its border stays 0.25 thick on
  // each side, so y = 0.1 is middle and y = 0.4 is border.
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-5, 0.1f})), kGreen);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-7.9f, 0})), kRed);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-7.4f, 0})), kGreen);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-5, 0.4f})), kRed);
}

TEST_F(RenderFixture, DrawOrderIsLayerThenOrderThenHierarchy) {
  Camera& cam = add_camera();
  // The layer list is global and outlives this test, so it is put back to its default at the end;
  // otherwise later tests would sort by these names.
  SortingLayers::global().set_names({"Background", "Default", "Foreground"});
  // All three overlap at the origin; z would put "near" in front but never decides.
  auto& front = add_sprite(scene(), "front", "art/blue.svg", {0, 0}, {2, 2});
  front.sorting_layer = "Foreground";
  auto& back = add_sprite(scene(), "back", "art/red.svg", {0, 0}, {3, 3});
  back.sorting_layer = "Default";
  // An order of 100 counts only within its own layer: Default still comes before Foreground, where
  // the order is 0.
  back.sorting_order = 100;
  back.node().set_local_position({0, 0, -50});
  Node* group = scene().create_node("group");
  auto& first = add_sprite(scene(), "first", "art/red.svg", {0, 0}, {1, 1}, group);
  // Equal layer and order for both children leave the decision to their place in the hierarchy.
  first.sorting_layer = "Foreground";
  first.sorting_order = 1;
  auto& second = add_sprite(scene(), "second", "art/split.svg", {0, 0}, {1, 1}, group);
  second.sorting_layer = "Foreground";
  second.sorting_order = 1;
  auto& low = add_sprite(scene(), "low", "art/blue.svg", {0, 0}, {1, 1});
  low.sorting_layer = "Background";
  // The highest order of all in the rearmost layer is still drawn first.
  low.sorting_order = 500;

  auto s = frame();
  std::vector<std::string> names;
  for (WorldRenderer* r : renderer->draw_order()) names.push_back(r->node().name());
  // Listed from the first drawn to the last, so the last name lies on top.
  EXPECT_EQ(names, (std::vector<std::string>{"low", "back", "front", "first", "second"}));
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({1.3f, 0})), kRed);    // back only
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0.8f, 0})), kBlue);   // front over back
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-0.3f, 0})), kRed);   // second's red half
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0.3f, 0})), kGreen);  // second over first

  // Moving a node to the front of its siblings changes ties only.
  second.node().set_as_first_sibling();
  names.clear();
  for (WorldRenderer* r : renderer->draw_order()) names.push_back(r->node().name());
  EXPECT_EQ(names, (std::vector<std::string>{"low", "back", "front", "second", "first"}));
  SortingLayers::global() = SortingLayers();
}

TEST_F(RenderFixture, InactiveAndDisabledRenderersAreNotDrawn) {
  add_camera();
  auto& a = add_sprite(scene(), "a", "art/red.svg", {0, 0});
  auto& b = add_sprite(scene(), "b", "art/red.svg", {1, 0});
  auto& c = add_sprite(scene(), "c", "art/red.svg", {2, 0});
  // There are two ways to switch a sprite off, by its node and by the component alone, and both
  // must keep it out of the drawing order.
  b.node().set_active(false);
  c.set_enabled(false);
  frame();
  auto order = renderer->draw_order();
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], &a);
}

TEST_F(RenderFixture, OverlayRootsAreLeftToTheirPass) {
  Camera& cam = add_camera();
  Node* canvas = scene().create_node("Canvas");
  add_sprite(scene(), "in_canvas", "art/red.svg", {0, 0}, {1, 1}, canvas);
  // The test names the roots whose whole subtree the scene drawing leaves out, so the red sprite
  // below Canvas must not appear.
  renderer->set_overlay_root_test([](const Node& n) { return n.name() == "Canvas"; });
  std::vector<int> calls;
  // This pass is registered first but has the higher number; the calls below show that the number
  // decides and not the order of registration.
  renderer->add_pass(20, [&](DrawContext& ctx) {
    calls.push_back(20);
    // Passes draw in screen pixels, so this fills the top left 10 x 10 corner, where (5, 5) is
    // sampled.
    ctx.fill_rect({0, 0, 10, 10}, {0, 1, 0, 1});
  });
  int id = renderer->add_pass(10, [&](DrawContext&) { calls.push_back(10); });
  auto s = frame();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0, 0})), kBlack);
  EXPECT_EQ(pixel_at(s.get(), {5, 5}), kGreen);
  // Each drawing runs every pass once, and frame() draws twice, which gives two rounds.
  EXPECT_EQ(calls, (std::vector<int>{10, 20, 10, 20}));  // engine frame + read back
  renderer->remove_pass(id);
  calls.clear();
  // Only the read back runs here, without an engine frame, so the remaining pass is called just
  // once.
  renderer->render_to_surface();
  EXPECT_EQ(calls, (std::vector<int>{20}));
}

TEST_F(RenderFixture, LineAndMeshRenderers) {
  Camera& cam = add_camera();
  Node* ln = scene().create_node("line");
  auto& line = ln->add_component<LineRenderer>();
  line.points = {{-4, -2}, {4, -2}};
  // The width is split over both sides, so the line covers y -2.2 to -1.8: -2.1 is green and -2.5
  // is background.
  line.width = 0.4f;
  line.set_color({0, 1, 0, 1});

  Node* mn = scene().create_node("mesh");
  // The vertices are local to the node, so moved up by 2 the square covers world y 1 to 3.
  mn->set_local_position({0, 2, 0});
  auto& mesh = mn->add_component<MeshRenderer>();
  // A unit square, left vertices blue, right ones red.
  mesh.mesh.positions = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  mesh.mesh.colors = {{0, 0, 1, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}};
  // Two triangles share the diagonal from vertex 0 to vertex 2.
  mesh.mesh.indices = {0, 1, 2, 0, 2, 3};

  auto s = frame();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0, -2})), kGreen);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({3.9f, -2.1f})), kGreen);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0, -2.5f})), kBlack);
  // Colours blend across the square. At x = -0.9 only a twentieth of the way is covered, so red is
  // about 13 and blue about 242, well within the limits below.
  Rgb left = pixel_at(s.get(), cam.world_to_screen({-0.9f, 2}));
  Rgb right = pixel_at(s.get(), cam.world_to_screen({0.9f, 2}));
  EXPECT_GT(left.b, 200);
  EXPECT_LT(left.r, 50);
  EXPECT_GT(right.r, 200);
  EXPECT_LT(right.b, 50);

  // A textured mesh shows its texture's colour, also with uvs a rounding step outside
  // [0, 1] (which SDL would refuse).
  mesh.mesh.colors.clear();
  // The vertex colours were removed first so that they do not tint the texture. There must be one
  // uv for each of the four positions.
  mesh.mesh.uvs = {{-1e-7f, 1.0000001f}, {1.0000001f, 1}, {1, -1e-7f}, {0, 0}};
  mesh.texture.path = "art/split.svg";
  s = renderer->render_to_surface();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-0.5f, 2})), kRed);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0.5f, 2})), kGreen);
}

TEST_F(RenderFixture, ScreenshotIsTheFramePresented) {
  add_camera(5, {0, 0, 1, 1});
  add_sprite(scene(), "red", "art/red.svg", {0, 0}, {3, 3});
  auto dir = std::filesystem::path(::testing::TempDir()) / "mnau_render_shots";
  // The folder is removed so that a picture from an earlier run cannot pass for this one; the
  // renderer then has to create the folder itself.
  std::filesystem::remove_all(dir);
  auto path = dir / "frame.png";
  renderer->request_screenshot(path);
  engine->frame(1.0 / 60);
  ASSERT_EQ(renderer->last_screenshot(), path);
  // Loading the file checks what was really written, not just that a path was noted.
  SurfacePtr shot(IMG_Load(path.string().c_str()));
  ASSERT_TRUE(shot) << IMG_GetError();
  EXPECT_EQ(shot->w, 320);
  EXPECT_EQ(shot->h, 180);
  // The loaded picture may have another pixel layout, while pixel_at reads four bytes per pixel.
  SurfacePtr shot32(SDL_ConvertSurfaceFormat(shot.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  EXPECT_EQ(pixel_at(shot32.get(), {160, 90}), kRed);
  EXPECT_EQ(pixel_at(shot32.get(), {5, 5}), kBlue);
  // A screenshot is taken once.
  engine->frame(1.0 / 60);
  // The second frame had no request, so the last path stays the same.
  EXPECT_EQ(renderer->last_screenshot(), path);
}

// --- art ---

TEST_F(RenderFixture, SvgIsCachedPerSize) {
  TextureCache& cache = renderer->textures();
  auto a = cache.svg("art/red.svg", 64, 64);
  auto b = cache.svg("art/red.svg", 64, 64);
  // A height of 0 means that it follows from the picture's proportions; the same works with a
  // width of 0 below, where 200 x 100 at height 50 gives a width of 100.
  auto c = cache.svg("art/red.svg", 128, 0);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Three requests made only two rasters, because the second 64 x 64 request was answered with the
  // first one's texture.
  EXPECT_EQ(cache.stats().rasterised, 2u);
  EXPECT_EQ(a->width(), 64);
  EXPECT_EQ(c->width(), 128);
  EXPECT_EQ(c->height(), 128);  // aspect kept
  auto wide = cache.svg("art/split.svg", 0, 50);
  EXPECT_EQ(wide->width(), 100);
  EXPECT_EQ(cache.svg_size("art/split.svg"), (Vec2{200, 100}));
}

// The cache keeps its pixels under the budget, dropping the longest unused first, but
// never what the current frame draws.
TEST_F(RenderFixture, CacheIsTrimmedToItsBudgetKeepingWhatTheFrameUses) {
  add_camera(5);
  add_sprite(scene(), "red", "art/red.svg", {0, 0}, {2, 2});
  TextureCache& cache = renderer->textures();
  // At four bytes per pixel this is 32768 bytes, room for two 64 x 64 pictures.
  cache.set_budget(64 * 64 * 4 * 2);
  cache.svg("art/blue.svg", 64, 64);
  // Moving on a frame between the requests makes the blue picture older than the split one.
  cache.next_frame();
  cache.svg("art/split.svg", 128, 64);
  cache.next_frame();
  // The blue picture takes one 64 x 64 share and the split one two, together 49152 bytes. That is
  // over the budget, yet nothing is dropped before a real frame is drawn.
  EXPECT_EQ(cache.stats().bytes, size_t(64 * 64 * 4 * 3));
  frame();  // draws only the red sprite: the two older pictures go
  auto st = cache.stats();
  EXPECT_EQ(st.entries, 1u);
  EXPECT_LE(st.bytes, cache.budget());
  // With no budget at all, the picture in use would be the only thing left to drop. Keeping it
  // matters, since it would otherwise be rasterised again on each frame; the unchanged count below
  // confirms that it is not.
  cache.set_budget(0);
  frame();
  EXPECT_EQ(cache.stats().entries, 1u);  // in use: kept over budget
  EXPECT_EQ(cache.stats().rasterised, st.rasterised);
}

// A window at rest draws a few frames a second: the last scene's pictures must not wait
// for the periodic trim, yet the new scene's stay and are not made again.
TEST_F(RenderFixture, TheLastScenesPicturesGoOnceTheNewSceneHasSettled) {
  // The scene is built by name: "start" shows the red picture and any other name the blue one, so
  // the cache tells which scene's art it still holds. The camera is made by hand because
  // add_camera() works on the active scene, which this one is not yet.
  engine->scenes().set_builder([](Engine& e, const std::string& name) {
    auto s = std::make_unique<Scene>(&e, name);
    s->create_node("camera")->add_component<Camera>().orthographic_size = 5;
    add_sprite(*s, name.c_str(), name == "start" ? "art/red.svg" : "art/blue.svg", {0, 0}, {2, 2});
    return s;
  });
  engine->scenes().load_now("start");
  frame();
  TextureCache& cache = renderer->textures();
  // The 36 px sprite is rasterised at 39 px, the next size step, and this is the size under which
  // the cache keeps it.
  const int px = art_pixel_size(36);  // 2 of 10 units on 180 px
  ASSERT_TRUE(cache.cached("art/red.svg", px, px));
  engine->scenes().load("menu");
  // The loop includes its upper limit, so it draws one frame more than the settling time.
  for (int i = 0; i <= Renderer::kSceneSettleFrames; ++i) frame();
  EXPECT_FALSE(cache.cached("art/red.svg", px, px));
  EXPECT_TRUE(cache.cached("art/blue.svg", px, px));
  // One raster for each picture: the blue one was not dropped and made again while the red one was
  // removed.
  EXPECT_EQ(cache.stats().rasterised, 2u);
}

TEST_F(RenderFixture, ArtIsRasterisedAgainAtTheNewSizeOnResize) {
  Camera& cam = add_camera(5);
  add_sprite(scene(), "red", "art/red.svg", {0, 0}, {2, 2});
  frame();
  auto before = renderer->textures().stats();
  EXPECT_EQ(before.rasterised, 1u);
  frame();
  EXPECT_EQ(renderer->textures().stats().rasterised, 1u);  // cached across frames
  // 180 px for 10 units: the sprite is 36 px tall, rasterised a little above that.
  int small = art_pixel_size(36);
  // Asking for the size the frame should have used must be answered from the cache. The count
  // staying at 1 proves that the frame rasterised at exactly 39 x 39 px.
  EXPECT_TRUE(renderer->textures().svg("art/red.svg", small, small));
  EXPECT_EQ(renderer->textures().stats().rasterised, 1u);

  // Twice the screen means 36 px per unit, so the sprite is now 72 px tall and its raster 77 px.
  host->set_size(640, 360);
  auto s = frame();
  EXPECT_EQ(renderer->textures().stats().rasterised, 2u);
  int big = art_pixel_size(72);
  auto t = renderer->textures().svg("art/red.svg", big, big);
  EXPECT_EQ(renderer->textures().stats().rasterised, 2u);  // the frame asked for exactly this size
  EXPECT_EQ(t->height(), big);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0.9f, 0})), kRed);
}

TEST_F(RenderFixture, PngPicturesLoadAtTheirOwnSize) {
  Camera& cam = add_camera();
  // A 40 x 20 thumbnail, red on the left half: 10 px per unit makes it 4 x 2 units.
  auto& r = add_sprite(scene(), "thumb", "art/thumb.png", {0, 0}, {0, 0});
  // The sprite was given a size of zero, so its drawn size comes from the picture: 40 / 10 by 20 /
  // 10 units.
  r.pixels_per_unit = 10;
  EXPECT_EQ(renderer->textures().natural_size("art/thumb.png"), (Vec2{40, 20}));
  EXPECT_EQ(r.drawn_size(), (Vec2{4, 2}));
  auto s = frame();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-1, 0})), kRed);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({1, 0})), kGreen);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({2.3f, 0})), kBlack);
  auto t = renderer->textures().image("art/thumb.png");
  EXPECT_EQ(t, renderer->textures().image("art/thumb.png"));
  // Measuring, drawing and both direct requests share a single load of the file.
  EXPECT_EQ(renderer->textures().stats().loaded, 1u);
}

TEST(ArtPixelSize, RoundsUpInSmallSteps) {
  for (float px : {1.5f, 10.0f, 36.0f, 100.0f, 511.0f, 1000.0f}) {
    int s = art_pixel_size(px);
    EXPECT_GE(s, px);
    // A step is at most about 19 percent above the one before it, and rounding up to whole pixels
    // adds at most one more.
    EXPECT_LE(s, px * 1.2f + 1);
  }
  EXPECT_EQ(art_pixel_size(36), art_pixel_size(36.5f));  // small changes keep the raster
  // Four steps an octave: a scale animation passes few distinct sizes.
  struct Case {
    float drawn;
    int raster;
  };
  // The steps lie at powers of two times 2^(k/4), rounded up. From 32 the next is 38.05, so 33 and
  // 38 both give 39 while 39 itself moves on to 46. Likewise the step before 1024 is 861.08: 861
  // still fits under it, 862 does not.
  for (Case c : {Case{16, 16}, {17, 20}, {32, 32}, {33, 39}, {38, 39}, {39, 46}, {64, 64}, {65, 77},
                 {144, 153}, {861, 862}, {862, 1024}, {1024, 1024}, {2048, 2048}})
    EXPECT_EQ(art_pixel_size(c.drawn), c.raster) << c.drawn;
  EXPECT_EQ(art_pixel_size(1e6f), 4096);
  // Converting a float too large for an int is undefined in C++, so the limit of 4096 has to be
  // applied while the value is still a float.
  EXPECT_EQ(art_pixel_size(1e30f), 4096) << "clamped before the cast";
  EXPECT_EQ(art_pixel_size(std::numeric_limits<float>::infinity()), 4096);
  // NaN fails every ordered comparison and could slip past a plain clamp; it has to end at the
  // smallest size, as zero does.
  EXPECT_EQ(art_pixel_size(std::numeric_limits<float>::quiet_NaN()), 1);
  EXPECT_EQ(art_pixel_size(0), 1);
}

TEST_F(RenderFixture, MissingOrBrokenArtIsAContentError) {
  add_camera();
  Node* holder = scene().create_node("level");
  auto& r = add_sprite(scene(), "jedlo", "art/missing.svg", {0, 0}, {1, 1}, holder);
  // The error has to come out of the frame call itself and say which file, which node and which
  // field are concerned, so that the content can be corrected.
  try {
    frame();
    FAIL() << "no error for a missing picture";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file(), "art/missing.svg");
    // The path joins the node names from the root down, which is why the sprite was put under a
    // holder.
    EXPECT_EQ(e.object_path(), "level/jedlo");
    EXPECT_EQ(e.field(), "SpriteRenderer.sprite");
  }
  r.sprite.path = "art/broken.svg";
  EXPECT_THROW(renderer->render_to_surface(), ContentError);
  // The sprite gets a good picture again, or it would throw before the mesh is reached.
  r.sprite.path = "art/red.svg";
  auto& mesh = scene().create_node("strip")->add_component<MeshRenderer>();
  mesh.mesh.positions = {{0, 0}, {1, 0}, {0, 1}};
  mesh.mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
  mesh.mesh.indices = {0, 1, 2};
  mesh.texture.path = "art/lines/none.svg";
  try {
    renderer->render_to_surface();
    // Unlike FAIL, this records the failure and lets the rest of the test run.
    ADD_FAILURE() << "no error for a missing texture";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file(), "art/lines/none.svg");
    EXPECT_EQ(e.object_path(), "strip");
    EXPECT_EQ(e.field(), "MeshRenderer.texture");
  }
  // A direct request can carry the node path and field of whoever needs the picture; the error
  // type is the same.
  EXPECT_THROW(renderer->textures().image("art/none.png", {"Canvas/thumb", "Image.sprite"}), ContentError);
}

}  // namespace
// A window presents only frames that look different from the one on screen.
TEST_F(RenderFixture, PresentsOnlyFramesThatChangeSomething) {
  add_camera(5);
  SpriteRenderer& red = add_sprite(scene(), "red", "art/red.svg", {0, 0});
  renderer->set_present_only_changes(true);
  // Runs one frame and tells whether it was presented. Each call moves the engine on, so the order
  // of the checks below matters: each one compares with the frame before it.
  auto presented = [&] {
    engine->frame(1.0 / 60);
    return renderer->presented();
  };
  EXPECT_TRUE(presented());
  EXPECT_FALSE(presented());
  // Half a unit is 9 px, a visible move.
  red.node().set_position({0.5f, 0, 0});
  EXPECT_TRUE(presented());
  // At 18 px per unit this shift is under 0.0002 px, so it must not count as a change.
  red.node().set_position({0.5f + 1e-5f, 0, 0});  // far below a pixel
  EXPECT_FALSE(presented());
  red.tint = {1, 1, 1, 0.5f};
  EXPECT_TRUE(presented());
  // Nothing in the scene has changed here; invalidate alone forces the next frame out.
  renderer->invalidate();
  EXPECT_TRUE(presented());
  host->set_size(200, 100);  // a resized window is drawn again
  EXPECT_TRUE(presented());
  EXPECT_FALSE(presented());
  // A screenshot is always taken from a drawn frame.
  renderer->request_screenshot(testing::TempDir() + "/still.png");
  // The scene is at rest, so only the request can have caused this frame to be drawn.
  EXPECT_TRUE(presented());
  EXPECT_FALSE(renderer->last_screenshot().empty());
}

// A frame that changed in one place is drawn again only there; the rest stays as shown.
TEST_F(RenderFixture, PartialRedrawLeavesTheSameFrameAsAWholeOne) {
  Camera& cam = add_camera(5, {0, 0, 0, 1});
  SpriteRenderer& red = add_sprite(scene(), "red", "art/red.svg", {-3, 0});
  add_sprite(scene(), "blue", "art/blue.svg", {3, 0});
  renderer->set_present_only_changes(true);
  engine->frame(1.0 / 60);
  // Two units up are 36 px, so the 18 px sprite's old and new places do not overlap and both have
  // to be brought up to date.
  red.node().set_local_position({-3, 2, 0});
  engine->frame(1.0 / 60);
  ASSERT_TRUE(renderer->presented());
  // This reads the kept frame without drawing it again. render_to_surface() would draw everything
  // afresh and hide a mistake in the partial redraw.
  auto s = renderer->read_pixels();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-3, 2})), kRed);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-3, 0})), kBlack);  // where it was
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({3, 0})), kBlue);    // not drawn again, still there
}

// Off-screen pictures cost no draw call and no raster.
TEST_F(RenderFixture, NothingWhollyOffScreenIsDrawn) {
  add_camera(5);
  add_sprite(scene(), "red", "art/red.svg", {0, 0});
  frame();
  DrawContext& ctx = renderer->context();
  // The texture is fetched before the counters are reset, so that only the draw calls below are
  // counted.
  TexturePtr t = renderer->textures().svg("art/red.svg", 16, 16);
  ctx.reset_counters();
  // Before turning, the picture ends at x = -50. Turned by 45 degrees around its centre at -65,
  // its corners reach about 21 px out, to -44, which is still off screen.
  ctx.draw_texture(*t, {0, 0, 1, 1}, {-80, 10, 30, 30}, 45);
  ctx.draw_texture_quad(*t, {0, 0, 1, 1}, {Vec2{400, 0}, {420, 0}, {420, 20}, {400, 20}});
  EXPECT_EQ(ctx.draw_calls(), 0u);
  // This one starts at -20 and is 30 wide, so 10 px of it are visible and it has to be sent.
  ctx.draw_texture(*t, {0, 0, 1, 1}, {-20, 10, 30, 30});
  EXPECT_EQ(ctx.draw_calls(), 1u);
}

// A frame drawn again box by box sends only the calls that reach into the box: the rest
// would be clipped away pixel by pixel.
TEST_F(RenderFixture, ABoxDrawnAgainSendsOnlyWhatReachesIntoIt) {
  add_camera(5);
  frame();
  DrawContext& ctx = renderer->context();
  TexturePtr t = renderer->textures().svg("art/red.svg", 16, 16);
  const RectF box{100, 100, 50, 50};
  // From here on, only what reaches into x 100 to 150 and y 100 to 150 should be sent, until the
  // clip is lifted with nullptr below.
  ctx.set_frame_clip(&box);
  struct Case {
    const char* what;
    std::function<void()> draw;
    bool sent;
  };
  // The decision goes by bounding boxes. The turned 28 px picture has its centre at (84, 84) and
  // ends at 98 unturned; turned by 45 degrees its bounds extend to about 103.8 and overlap the
  // box. The fill that starts at x = 150 only shares the edge, and that counts as reaching in.
  const Case cases[] = {
      {"picture to the left", [&] { ctx.draw_texture(*t, {0, 0, 1, 1}, {10, 110, 30, 30}); }, false},
      {"picture below", [&] { ctx.draw_texture(*t, {0, 0, 1, 1}, {110, 200, 30, 30}); }, false},
      {"picture inside", [&] { ctx.draw_texture(*t, {0, 0, 1, 1}, {110, 110, 10, 10}); }, true},
      {"picture around the box", [&] { ctx.draw_texture(*t, {0, 0, 1, 1}, {0, 0, 300, 300}); }, true},
      {"turned picture, a corner in", [&] { ctx.draw_texture(*t, {0, 0, 1, 1}, {70, 70, 28, 28}, 45); }, true},
      {"fill above", [&] { ctx.fill_rect({100, 10, 50, 20}, {1, 1, 1, 1}); }, false},
      {"fill touching the edge", [&] { ctx.fill_rect({150, 100, 20, 20}, {1, 1, 1, 1}); }, true},
      {"quad to the right",
       [&] { ctx.draw_texture_quad(*t, {0, 0, 1, 1}, {Vec2{200, 100}, {220, 100}, {220, 120}, {200, 120}}); },
       false},
      {"line across", [&] { ctx.draw_polyline(std::vector<Vec2>{{0, 125}, {300, 125}}, 4, {1, 1, 1, 1}); }, true},
  };
  for (const Case& c : cases) {
    // Resetting for each case keeps the counts apart, so a wrong one is reported under its own
    // name.
    ctx.reset_counters();
    c.draw();
    EXPECT_EQ(ctx.draw_calls(), c.sent ? 1u : 0u) << c.what;
  }
  ctx.set_frame_clip(nullptr);
  ctx.reset_counters();
  // This is the very picture that the first case held back; without the box it is on screen and
  // must be sent.
  ctx.draw_texture(*t, {0, 0, 1, 1}, {10, 110, 30, 30});
  EXPECT_EQ(ctx.draw_calls(), 1u) << "a whole frame sends everything on screen";
}

}  // namespace mnau::platform::test

namespace mnau::platform {
// GoogleTest finds this printer through the namespace of RectF, so it has to stand there and not
// in the test namespace. Failed comparisons of boxes then show their numbers.
void PrintTo(const RectF& r, std::ostream* o) { *o << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}"; }
}  // namespace mnau::platform

namespace mnau::platform::test {
namespace {

// Paints a pixel into the kept frame behind the renderer's back: it stays only where
// the next frame draws nothing.
void mark(RenderHost& host, Vec2 p) {
  // The point is cut to whole pixels exactly as pixel_at does it, so mark and check hit the same
  // pixel.
  SDL_SetRenderDrawColor(host.sdl_renderer(), 0, 255, 0, 255);
  SDL_RenderDrawPoint(host.sdl_renderer(), static_cast<int>(p.x), static_cast<int>(p.y));
}

// Changes far apart are drawn again as separate boxes, and a picture that goes away
// from the middle of the drawing order redraws only its own place.
TEST_F(RenderFixture, SeparateChangesRedrawOnlyTheirOwnBoxes) {
  Camera& cam = add_camera(5, {0, 0, 0, 1});
  SpriteRenderer& red = add_sprite(scene(), "red", "art/red.svg", {-6, 3});
  // Created between the other two, it also lies between them in the drawing order, which the
  // second half of the test depends on.
  SpriteRenderer& middle = add_sprite(scene(), "middle", "art/red.svg", {0, -3});
  SpriteRenderer& blue = add_sprite(scene(), "blue", "art/blue.svg", {6, -3});
  renderer->set_present_only_changes(true);
  engine->frame(1.0 / 60);
  // The point lies between the two moving sprites, so a single box around both changes would cover
  // it and wipe out the mark.
  const Vec2 untouched = cam.world_to_screen({0, 2.5f});
  mark(*host, untouched);
  red.node().set_local_position({-6, 2.5f, 0});
  blue.node().set_local_position({6, -2.5f, 0});
  engine->frame(1.0 / 60);
  ASSERT_TRUE(renderer->presented());
  auto s = renderer->read_pixels();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-6, 2.5f})), kRed);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({6, -2.5f})), kBlue);
  // The green mark survives only if neither box reached it; black here would mean that the
  // background was painted over it.
  EXPECT_EQ(pixel_at(s.get(), untouched), kGreen) << "the space between the two changes was drawn again";

  // Taking out the middle picture shifts the later calls up by one place. Comparing the frames
  // place by place would see the blue picture as changed too, although it is where it was.
  middle.node().set_active(false);
  engine->frame(1.0 / 60);
  ASSERT_TRUE(renderer->presented());
  s = renderer->read_pixels();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({0, -3})), kBlack);
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({6, -2.5f})), kBlue);
  EXPECT_EQ(pixel_at(s.get(), untouched), kGreen) << "a picture gone from the middle redrew the whole frame";
}

// What a call may touch is its own box, turned or not, and never more than its clip.
TEST_F(RenderFixture, ADrawnPictureClaimsOnlyItsOwnPlaceOnScreen) {
  add_camera(5);
  frame();
  DrawContext& ctx = renderer->context();
  TexturePtr t = renderer->textures().svg("art/red.svg", 16, 16);
  // The calls in this test are judged by the bounds they leave in the records, not by pixels.
  ctx.set_dry_run(true);
  ctx.draw_texture(*t, {0, 0, 1, 1}, {10, 20, 200, 20});
  EXPECT_EQ(ctx.records().back().bounds, (RectF{10, 20, 200, 20}));
  // The picture turns around its centre, so 200 x 20 becomes 20 x 200. The sine and cosine leave
  // small rounding errors, hence the tolerance.
  ctx.draw_texture(*t, {0, 0, 1, 1}, {10, 20, 200, 20}, 90);
  EXPECT_NEAR(ctx.records().back().bounds.w, 20, 0.01);
  EXPECT_NEAR(ctx.records().back().bounds.h, 200, 0.01);
  // The clip covers only the first 50 px across and the upper 10 px of the picture, and the
  // recorded bounds must shrink to that overlap.
  ctx.push_clip({10, 20, 50, 10});
  ctx.draw_texture(*t, {0, 0, 1, 1}, {10, 20, 200, 20});
  EXPECT_EQ(ctx.records().back().bounds, (RectF{10, 20, 50, 10}));
  ctx.pop_clip();
  ctx.set_dry_run(false);
}

TEST(DamageBoxesTest, MergesWhatLiesCloseAndKeepsAFewBoxes) {
  struct Case {
    const char* what;
    std::vector<RectF> added;
    std::vector<RectF> expected;
  };
  // Each rectangle grows by one pixel on every side and is then cut to the screen: {10, 10, 10,
  // 10} becomes {9, 9, 12, 12}, and {-5, -5, 10, 10} becomes {0, 0, 6, 6}. In the third case the
  // late rectangle from 40 to 190 lies close to both earlier ones and joins them into one, from 9
  // to 211.
  const std::vector<Case> cases = {
      {"far apart stay apart", {{10, 10, 10, 10}, {200, 100, 10, 10}}, {{9, 9, 12, 12}, {199, 99, 12, 12}}},
      {"close ones become one", {{10, 10, 10, 10}, {40, 10, 10, 10}}, {{9, 9, 42, 12}}},
      {"a union that reaches a third takes it in",
       {{10, 10, 10, 10}, {200, 10, 10, 10}, {40, 10, 150, 10}},
       {{9, 9, 202, 12}}},
      {"clipped to the screen, nothing for what lies outside or is empty",
       {{-5, -5, 10, 10}, {400, 10, 10, 10}, {100, 50, 0, 10}},
       {{0, 0, 6, 6}}},
      {"more than the limit: the two that grow least are merged",
       {{0, 0, 2, 2}, {100, 0, 2, 2}, {200, 0, 2, 2}, {0, 150, 2, 2}, {300, 150, 2, 2}},
       {{0, 0, 103, 3}, {199, 0, 4, 3}, {0, 149, 3, 4}, {299, 149, 4, 4}}},
  };
  for (const Case& c : cases) {
    // The boxes are limited to a 320 x 180 screen and to four at a time, so the fifth rectangle of
    // the last case forces a merge.
    DamageBoxes boxes(320, 180, 4);
    for (const RectF& r : c.added) boxes.add(r);
    EXPECT_EQ(boxes.boxes(), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace mnau::platform::test

namespace mnau::platform::test {
namespace {

// Counts the pixels that are not exactly equal. The size is taken from the first surface, so the
// second must be at least as large, or pixel_at reports a failure.
int pixels_differing(SDL_Surface* a, SDL_Surface* b) {
  int n = 0;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x)
      if (!(pixel_at(a, {float(x), float(y)}) == pixel_at(b, {float(x), float(y)}))) ++n;
  return n;
}

// Boxes drawn over a picture of the frame's unchanged first calls end as the whole frame
// would, while the top picture moves and after one under it changes (the picture then
// stands for nothing any more).
TEST_F(RenderFixture, BoxesDrawnOverAPictureOfTheStartEndAsTheWholeFrame) {
  add_camera(5, {0.1f, 0.2f, 0.3f, 1});
  SpriteRenderer& under = add_sprite(scene(), "under", "art/blue.svg", {0, 0}, {6, 4});
  // The see-through tints make mistakes visible: a translucent picture drawn twice over the same
  // pixels, or over a stale background, ends in another colour, which an opaque one would hide.
  add_sprite(scene(), "split", "art/split.svg", {-2, 1}, {3, 2}).tint = {1, 1, 1, 0.6f};
  SpriteRenderer& top = add_sprite(scene(), "top", "art/red.svg", {-4, 0});
  top.tint = {1, 1, 1, 0.7f};
  renderer->set_present_only_changes(true);
  renderer->set_picture_of_start(true);
  engine->frame(1.0 / 60);
  // Not each frame has to use the picture, so the highest count over the whole run is kept and
  // checked at the end.
  size_t most_from_picture = 0;
  auto check = [&](const char* when, int frame) {
    engine->frame(1.0 / 60);
    // A failed ASSERT leaves only this lambda; the loop below goes on with its next step.
    ASSERT_TRUE(renderer->presented()) << when << ", frame " << frame;
    // The count belongs to the engine's frame, so it is taken before the whole frame is drawn
    // again below.
    most_from_picture = std::max(most_from_picture, renderer->calls_from_picture());
    // The kept frame is the result of the partial redraws and is read first; the second surface is
    // the same scene drawn from scratch, to compare against.
    auto kept = renderer->read_pixels();
    auto whole = renderer->render_to_surface();
    ASSERT_TRUE(kept && whole);
    EXPECT_EQ(pixels_differing(kept.get(), whole.get()), 0) << when << ", frame " << frame;
  };
  for (int i = 1; i <= 30; ++i) {
    // The x position runs from -3.73 to 4.1 while y cycles through 0.1, 0.2 and 0, so the sprite
    // crosses the background and both pictures under it.
    top.node().set_local_position({-4 + 0.27f * i, 0.1f * (i % 3), 0});
    check("the top picture moving", i);
  }
  EXPECT_GT(most_from_picture, 0u) << "no box was drawn over a picture of the start";
  // This is the first sprite drawn, so anything painted from the old picture would now show the
  // wrong colour.
  under.tint = {0.5f, 1, 0.5f, 1};
  top.node().set_local_position({3, -1, 0});
  check("the picture under it changed", 0);
  // The kept picture no longer matches the start of the frame, so no call may be taken from it.
  EXPECT_EQ(renderer->calls_from_picture(), 0u);
}

}  // namespace
}  // namespace mnau::platform::test
