// A window draws a frame again only in the boxes that changed, over a picture of the
// frame's unchanged first calls: level 1's stroke drawn through the pointer shows the
// pixels it would show without that picture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/composition.h"
#include "headless_game.h"
#include "platform/render/renderer.h"

using namespace mnau;
using platform::Vec2;

namespace {

int pixels_differing(SDL_Surface* a, SDL_Surface* b) {
  int n = 0;
  for (int y = 0; y < a->h; ++y) {
    auto* ra = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch);
    auto* rb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch);
    for (int x = 0; x < a->w; ++x) n += (ra[x] | 0xFF000000u) != (rb[x] | 0xFF000000u);
  }
  return n;
}

struct Play {
  std::vector<platform::SurfacePtr> frames;  // the kept frame every few frames
  size_t most_from_picture = 0;
};

// Level 1's solution drawn one pointer sample a frame in a window-like renderer (only
// changed boxes drawn again), and a second of the level after it. While the stroke is
// drawn nothing else moves, so every kept frame must equal a whole redraw exactly.
Play play_level_one(bool picture_of_start) {
  game::reset_game_state();
  test::HeadlessGame::Options o;
  o.level = 1;
  o.no_ads = true;
  o.render = true;
  o.width = 960;
  o.height = 540;
  test::HeadlessGame g(o);
  g.until_cat();
  g.seconds(1);
  platform::Renderer* renderer = g.host().renderer();
  EXPECT_TRUE(renderer);
  if (!renderer) return {};
  renderer->set_present_only_changes(true);
  renderer->set_picture_of_start(picture_of_start);
  g.frames(2);

  Play out;
  auto keep = [&] {
    out.most_from_picture = std::max(out.most_from_picture, renderer->calls_from_picture());
    out.frames.push_back(renderer->read_pixels());
  };
  const std::vector<Vec2> stroke{{-3.8f, 1.15f}, {-2.8f, 1.0f}, {4.2f, -3.45f}};
  g.pointer_down(stroke[0]);
  g.frames(1);
  int n = 0;
  for (size_t i = 1; i < stroke.size(); ++i) {
    const int steps = static_cast<int>(std::ceil(Vec2::distance(stroke[i - 1], stroke[i]) / 0.15f));
    for (int s = 1; s <= steps; ++s) {
      g.pointer_move(Vec2::lerp(stroke[i - 1], stroke[i], static_cast<float>(s) / steps));
      g.frames(1);
      if (++n % 6 != 0) continue;
      keep();
      auto whole = renderer->render_to_surface();
      EXPECT_EQ(pixels_differing(out.frames.back().get(), whole.get()), 0) << "while drawing, at " << g.time() << " s";
    }
  }
  g.pointer_up(stroke.back());
  for (int i = 1; i <= 60; ++i) {
    g.frames(1);
    if (i % 6 == 0) keep();
  }
  return out;
}

// After the stroke the cat and the stroke slide, and the frame comparison leaves calls
// that moved by less than an eighth of a pixel as they were shown: there a whole redraw
// is not the reference, the same boxes drawn without the picture are.
TEST(DrawnInBoxes, AStrokeInLevelOneShowsTheSamePixelsOverAPictureOfTheFramesStart) {
  const Play with = play_level_one(true);
  if (HasFailure()) return;
  EXPECT_GT(with.most_from_picture, 0u) << "no frame was drawn over a picture of its start";
  const Play without = play_level_one(false);
  ASSERT_EQ(with.frames.size(), without.frames.size());
  for (size_t i = 0; i < with.frames.size(); ++i) {
    ASSERT_TRUE(with.frames[i] && without.frames[i]);
    EXPECT_EQ(pixels_differing(with.frames[i].get(), without.frames[i].get()), 0) << "kept frame " << i;
  }
}

}  // namespace
