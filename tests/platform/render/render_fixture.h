#pragma once
// A headless host with a small screen, an engine reading art from this folder's data
// and the Renderer installed, plus pixel helpers for frames read back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/render/camera.h"
#include "platform/render/render_host.h"
#include "platform/render/renderer.h"

namespace mnau::platform::test {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

inline Rgb pixel_at(SDL_Surface* s, Vec2 p) {
  int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  EXPECT_TRUE(x >= 0 && y >= 0 && x < s->w && y < s->h) << "pixel " << x << "," << y << " outside the frame";
  x = std::clamp(x, 0, s->w - 1);
  y = std::clamp(y, 0, s->h - 1);
  Uint32 v = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4);
  Uint8 r, g, b;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return {r, g, b};
}

// Channels within a couple of steps (filtering and colour rounding).
inline bool near(Rgb a, Rgb b, int tol = 3) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override { start(320, 180); }
  void TearDown() override {
    engine.reset();
    host.reset();
  }
  void start(int w, int h, bool software = false) {
    engine.reset();
    host.reset();
    RenderHostConfig cfg;
    cfg.headless = true;
    cfg.width = w;
    cfg.height = h;
    cfg.software = software;
    auto made = RenderHost::create(cfg);
    ASSERT_TRUE(made.host) << made.error;
    host = std::move(made.host);
    EngineConfig ec;
    ec.assets_dir = MNAU_TEST_DATA;
    ec.headless = true;
    engine = std::make_unique<Engine>(ec);
    renderer = &Renderer::install(*engine, *host);
  }
  Scene& scene() { return engine->scenes().active(); }
  // A camera at the origin showing 2 * ortho units vertically, black background.
  Camera& add_camera(float ortho = 5, Color background = {0, 0, 0, 1}) {
    Node* n = scene().create_node("camera");
    auto& c = n->add_component<Camera>();
    c.orthographic_size = ortho;
    c.background = background;
    return c;
  }
  SurfacePtr frame() {
    engine->frame(1.0 / 60);
    return renderer->render_to_surface();
  }

  std::unique_ptr<RenderHost> host;
  std::unique_ptr<Engine> engine;
  Renderer* renderer = nullptr;
};

}  // namespace mnau::platform::test
