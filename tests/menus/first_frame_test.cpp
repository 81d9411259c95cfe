// A window's first frame on X11 is drawn by SDL's software renderer while OpenGL comes
// up; OpenGL then draws the same frame again. The two must look alike, or the switch
// shows.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "app/composition.h"
#include "app/host.h"
#include "headless_game.h"
#include "platform/render/renderer.h"

using namespace mnau;

namespace {

platform::SurfacePtr start_up_frame(int width, int height, bool software) {
  game::reset_game_state();
  test::TempDir data;
  app::HostOptions o;
  o.headless = true;
  o.render_headless = true;
  o.software_drawing = software;
  o.assets_dir = MNAU_TEST_ASSETS;
  o.data_dir = data.path();
  o.screen_width = width;
  o.screen_height = height;
  app::Host host(o);
  host.start();
  host.frame(platform::Time::kFixedStep);  // the frame the window shows first
  return host.renderer()->render_to_surface();
}

struct Difference {
  long pixels = 0;  // any channel off by more than 16 of 255
  double mean = 0;  // mean of the largest channel difference per pixel
};

Difference compare(const SDL_Surface& a, const SDL_Surface& b) {
  Difference d;
  double sum = 0;
  for (int y = 0; y < a.h; ++y) {
    auto* pa = static_cast<const Uint8*>(a.pixels) + y * a.pitch;
    auto* pb = static_cast<const Uint8*>(b.pixels) + y * b.pitch;
    for (int x = 0; x < a.w * 4; x += 4) {
      int most = 0;
      for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(pa[x + c] - pb[x + c]));
      sum += most;
      if (most > 16) ++d.pixels;
    }
  }
  d.mean = sum / (static_cast<double>(a.w) * a.h);
  return d;
}

TEST(FirstFrame, TheStartUpSceneInSoftwareLooksLikeItsOpenGlFrame) {
  // The window's size on a 1280 x 720 screen, and a 4:3 one.
  for (auto [w, h] : {std::pair{1152, 648}, std::pair{1024, 768}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    platform::SurfacePtr gl = start_up_frame(w, h, false), soft = start_up_frame(w, h, true);
    ASSERT_TRUE(gl && soft);
    ASSERT_EQ(soft->w, gl->w);
    ASSERT_EQ(soft->h, gl->h);
    ASSERT_EQ(soft->format->format, gl->format->format);
    Difference d = compare(*soft, *gl);

    // Edges of the art and the title's letters land up to a pixel apart (0.4 % of the
    // pixels at 16:9, 1.4 % at 4:3, a mean of 0.3 and 0.9); the cat or the title's
    // letters missing add 2 or more to the mean.
    EXPECT_LE(d.pixels, static_cast<long>(w) * h / 50) << "pixels off by more than 16";
    EXPECT_LE(d.mean, 1.5);
  }
}

}  // namespace
