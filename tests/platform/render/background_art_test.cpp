// Pictures made off the main thread, as in a window: what the frames show while they
// are being made, what is made at all, and what a resize or a full cache makes again.
#include "platform/engine/content_error.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture.h"
#include "render_fixture.h"

namespace mnau::platform::test {
namespace {

const Rgb kRed{255, 0, 0}, kBlack{0, 0, 0};

class BackgroundArt : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    cam = &add_camera(5, {0, 0, 0, 1});
    cache().set_background(true);
  }
  TextureCache& cache() { return renderer->textures(); }
  // 18 px a unit: 8 units is a raster too large to make within the frame.
  SpriteRenderer& sprite(const char* name, Vec2 pos, float size, const char* path = "art/red.svg") {
    Node* n = scene().create_node(name);
    n->set_local_position({pos, 0});
    auto& r = n->add_component<SpriteRenderer>();
    r.sprite.path = path;
    r.size = {size, size};
    return r;
  }
  // The frame as a window would show it (not the complete read-back of a screenshot).
  SurfacePtr shown() {
    engine->frame(1.0 / 60);
    return renderer->read_pixels();
  }
  Rgb at(const SurfacePtr& s, Vec2 world) { return pixel_at(s.get(), cam->world_to_screen(world)); }
  Camera* cam = nullptr;
};

TEST_F(BackgroundArt, ALargePictureIsDrawnOnceReadyAndNothingInItsPlaceBefore) {
  sprite("big", {0, 0}, 8);
  auto s = shown();
  EXPECT_EQ(at(s, {0, 0}), kBlack) << "nothing, not a stand-in of another colour";
  EXPECT_EQ(cache().pending(), 1u);
  cache().finish_pending();
  s = shown();
  EXPECT_EQ(at(s, {0, 0}), kRed);
  EXPECT_EQ(cache().pending(), 0u);
  auto st = cache().stats();
  EXPECT_EQ(st.rasterised, 1u);
  EXPECT_EQ(st.in_background, 1u);
}

TEST_F(BackgroundArt, AFrameAskedToBeCompleteDrawsLargePicturesAtOnceAndOnlyThatFrame) {
  SpriteRenderer& first = sprite("big", {0, 0}, 8);
  renderer->complete_next_frame();
  auto s = shown();
  EXPECT_EQ(at(s, {0, 0}), kRed);
  EXPECT_EQ(cache().pending(), 0u);
  EXPECT_EQ(cache().stats().in_background, 0u);
  first.node().set_active(false);
  sprite("later", {0, 0}, 8, "art/blue.svg");
  s = shown();
  EXPECT_EQ(at(s, {0, 0}), kBlack) << "the frames after it make large pictures in the background again";
  EXPECT_EQ(cache().pending(), 1u);
}

TEST_F(BackgroundArt, SmallPicturesAreMadeWithinTheFrame) {
  sprite("small", {0, 0}, 1);
  EXPECT_EQ(at(shown(), {0, 0}), kRed);
  EXPECT_EQ(cache().stats().in_background, 0u);
}

// Inactive, switched off, transparent and off-screen pictures cost no raster.
TEST_F(BackgroundArt, HiddenObjectsAreNeverRasterised) {
  sprite("inactive", {0, 0}, 8).node().set_active(false);
  sprite("invisible", {0, 0}, 8).visible = false;
  sprite("transparent", {0, 0}, 8).tint = {1, 1, 1, 0};
  sprite("away", {40, 0}, 8);
  for (int i = 0; i < 3; ++i) shown();
  cache().finish_pending();
  EXPECT_EQ(cache().stats().rasterised, 0u);
  EXPECT_EQ(cache().pending(), 0u);
}

// A resize keeps the old raster on screen while the new size is made, and makes again
// only what is drawn.
TEST_F(BackgroundArt, AResizeShowsTheOldRasterUntilTheNewOneIsMade) {
  sprite("big", {0, 0}, 8);
  sprite("hidden", {3, 0}, 8, "art/blue.svg").node().set_active(false);
  shown();
  cache().finish_pending();
  ASSERT_EQ(at(shown(), {0, 0}), kRed);
  ASSERT_EQ(cache().stats().rasterised, 1u);
  host->set_size(640, 360);
  auto s = shown();
  EXPECT_EQ(at(s, {0, 0}), kRed) << "the old raster stands in";
  EXPECT_GE(cache().stats().stand_ins, 1u);
  cache().finish_pending();
  shown();
  auto st = cache().stats();
  EXPECT_EQ(st.rasterised, 2u) << "only the visible picture, once";
  int now = art_pixel_size(8 * 36);
  EXPECT_TRUE(cache().svg("art/red.svg", now, now));
  EXPECT_EQ(cache().stats().rasterised, 2u) << "made at the new drawn size";
}

// A scale animation is drawn from one raster; the size it comes to rest at is made
// once it has stayed there.
TEST_F(BackgroundArt, AShrinkingPictureReusesItsRasterUntilItSettles) {
  SpriteRenderer& star = sprite("star", {0, 0}, 8);
  shown();
  cache().finish_pending();
  ASSERT_EQ(cache().stats().rasterised, 1u);
  // 144 px down to 80 px over a few frames: several size steps, none made.
  for (float size : {7.5f, 7.0f, 6.5f, 6.0f, 5.5f, 5.0f, 4.5f}) {
    star.size = {size, size};
    EXPECT_EQ(at(shown(), {0, 0}), kRed);
    cache().finish_pending();
  }
  EXPECT_EQ(cache().stats().rasterised, 1u);
  for (uint64_t i = 0; i <= TextureCache::kSettleFrames; ++i) {
    shown();
    cache().finish_pending();
  }
  EXPECT_EQ(cache().stats().rasterised, 2u);
  int rest = art_pixel_size(4.5f * 18);
  EXPECT_TRUE(cache().svg("art/red.svg", rest, rest));
  EXPECT_EQ(cache().stats().rasterised, 2u) << "the resting size is the one made";
}

// A picture dropped to keep the cache under its budget is made again when drawn again.
TEST_F(BackgroundArt, ATrimmedPictureIsMadeAgainOnItsNextUse) {
  cache().set_background(false);
  SpriteRenderer& red = sprite("red", {-2, 0}, 2);
  SpriteRenderer& blue = sprite("blue", {2, 0}, 2, "art/blue.svg");
  blue.node().set_active(false);
  cache().set_budget(1);  // only what the frame draws stays
  ASSERT_EQ(at(shown(), {-2, 0}), kRed);
  red.node().set_active(false);
  blue.node().set_active(true);
  shown();
  EXPECT_EQ(cache().stats().entries, 1u) << "the red picture went";
  red.node().set_active(true);
  EXPECT_EQ(at(shown(), {-2, 0}), kRed);
  EXPECT_EQ(cache().stats().rasterised, 3u);
}

// A picture the worker cannot read is the same content error as one read at once,
// naming the object that draws it.
TEST_F(BackgroundArt, ABrokenPictureIsAContentErrorNamingItsUser) {
  sprite("jedlo", {0, 0}, 8, "art/broken.svg");
  try {
    shown();
    cache().finish_pending();
    shown();
    FAIL() << "no error for a broken picture";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file(), "art/broken.svg");
    EXPECT_EQ(e.object_path(), "jedlo");
    EXPECT_EQ(e.field(), "SpriteRenderer.sprite");
  }
}

// A screenshot shows every picture, made at once.
TEST_F(BackgroundArt, AReadBackFrameShowsEveryPicture) {
  sprite("big", {0, 0}, 8);
  EXPECT_EQ(pixel_at(frame().get(), cam->world_to_screen({0, 0})), kRed);
}

// Raster images are decoded on the worker too; ahead of need when asked.
TEST_F(BackgroundArt, APrefetchedImageIsReadyForItsFirstFrame) {
  auto& thumb = sprite("thumb", {0, 0}, 0, "art/thumb.png");
  thumb.pixels_per_unit = 10;  // 4 x 2 units, red on the left half
  thumb.node().set_active(false);
  cache().prefetch("art/thumb.png");
  cache().finish_pending();
  auto before = cache().stats();
  EXPECT_EQ(before.loaded, 1u);
  EXPECT_EQ(before.in_background, 1u);
  thumb.node().set_active(true);
  EXPECT_EQ(at(shown(), {-1, 0}), kRed);
  EXPECT_EQ(cache().stats().loaded, 1u);
}

}  // namespace
}  // namespace mnau::platform::test
