// Drawn lines: the path-line kit's strip on screen, following rebuilds.
#include "platform/render/path_line_renderer.h"

#include "platform/pathline/path_line.h"
#include "render_fixture.h"

namespace mnau::platform::test {
namespace {

TEST_F(RenderFixture, PathLineStripIsDrawnAndFollowsRebuilds) {
  Camera& cam = add_camera();
  Node* n = scene().create_node("ciara");
  auto& line = n->add_component<PathLine>();
  // Only drawing is tested here, so the line gets no collider.
  line.set_collider_mode(PathColliderMode::None);
  line.set_width(0.6f);
  line.set_vertex_color({0, 1, 0, 1});
  line.set_vertices({{-4, 0}, {0, 0}, {4, 1}});
  line.full_rebuild();
  // The renderer joins after the strip was built, so it has to pick up the existing one as well as
  // later rebuilds.
  auto& r = n->add_component<PathLineRenderer>();
  EXPECT_TRUE(r.plain_on_software);

  auto s = frame();
  // The strip is 0.6 wide and reaches 0.3 to each side, so y = 0 is covered and y = 1.5 is not.
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-2, 0})), (Rgb{0, 255, 0}));
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-2, 1.5f})), (Rgb{0, 0, 0}));

  // The next rebuild moves the strip; a textured style shows through the colour.
  line.set_vertices({{-4, 2}, {4, 2}});
  line.set_style_texture("art/red.svg");
  // White vertices leave the texture's red unchanged.
  line.set_vertex_color({1, 1, 1, 1});
  line.full_rebuild();
  // No engine frame runs in between: the rebuild alone must be enough to change what is drawn.
  s = renderer->render_to_surface();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-2, 0})), (Rgb{0, 0, 0}));
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-2, 2})), (Rgb{255, 0, 0}));

  r.set_enabled(false);
  s = renderer->render_to_surface();
  EXPECT_EQ(pixel_at(s.get(), cam.world_to_screen({-2, 2})), (Rgb{0, 0, 0}));
}

TEST(PathLineRendererTest, StyleNamesMapToLineArt) {
  // A bare name is expanded into the line art folder, while a full path passes through as it is.
  EXPECT_EQ(PathLineRenderer::texture_path("crayon"), "art/lines/crayon.svg");
  EXPECT_EQ(PathLineRenderer::texture_path("art/demo/line_crayon.svg"), "art/demo/line_crayon.svg");
  EXPECT_EQ(PathLineRenderer::texture_path(""), "");
}

}  // namespace
}  // namespace mnau::platform::test
