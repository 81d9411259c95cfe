/*
 * Boots an app::Host on a data folder and steps it by hand, so game time moves only through
 * frames(). The tap, press, drag and key helpers inject an input event and then run a frame, so
 * the engine sees each state before the next event comes. World positions go through the main
 * camera at the moment of each event. Missing objects, cameras or cats end in a runtime_error,
 * which fails the test.
 */
#include "headless_game.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "core/game.h"
#include "platform/services/fake_ad_service.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"

namespace mnau::test {

using platform::Vec2;

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "mnau-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so tmpl holds the real folder
  // afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temp dir");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

HeadlessGame::HeadlessGame() : HeadlessGame(Options{}) {}

HeadlessGame::HeadlessGame(Options o) {
  if (o.data_dir.empty()) {
    temp_.emplace();
    data_dir_ = temp_->path();
  } else {
    data_dir_ = o.data_dir;
  }
  app::HostOptions h;
  h.headless = true;
  h.assets_dir = o.assets;
  h.data_dir = data_dir_;
  h.seed = o.seed;
  h.level = o.level;
  h.screen_width = o.width;
  h.screen_height = o.height;
  if (!o.scene.empty()) h.start_scene = o.scene;
  h.no_ads = o.no_ads;
  h.render_headless = o.render;
  if (o.fake_ads) h.make_ads = [] { return std::make_unique<platform::FakeAdService>(); };
  host_ = std::make_unique<app::Host>(h);
  host_->start();
}

// temp_ removes its folder only after this body, so the host shuts down while its data folder
// still exists.
HeadlessGame::~HeadlessGame() { host_.reset(); }

platform::FakeAdService& HeadlessGame::fake_ads() {
  auto* fake = dynamic_cast<platform::FakeAdService*>(&platform::ad_service(engine()));
  if (!fake) throw std::runtime_error("this game runs without the fake advertising service");
  return *fake;
}

void HeadlessGame::frames(int n) {
  for (int i = 0; i < n; ++i) host_->frame(platform::Time::kFixedStep);
}

// Rounds to whole frames: 0.7 s at 1/60 s a frame runs 42.
void HeadlessGame::seconds(double s) { frames(static_cast<int>(std::lround(s / platform::Time::kFixedStep))); }

void HeadlessGame::until_cat(int max_frames) {
  for (int i = 0; i < max_frames && !game::_game::macka; ++i) frames(1);
  if (!game::_game::macka) throw std::runtime_error("no cat was placed");
}

platform::Node* HeadlessGame::find(std::string_view path) { return engine().scenes().find(path); }

platform::Node& HeadlessGame::get(std::string_view path) {
  platform::Node* n = find(path);
  if (!n) throw std::runtime_error("no object at '" + std::string(path) + "'");
  return *n;
}

Vec2 HeadlessGame::world_to_screen(Vec2 world) {
  platform::Camera* cam = platform::Camera::main();
  if (!cam) throw std::runtime_error("no main camera to map world positions to the screen");
  return cam->world_to_screen(world);
}

void HeadlessGame::pointer_down_screen(Vec2 p) { platform::inject::pointer_down(p); }
void HeadlessGame::pointer_move_screen(Vec2 p) { platform::inject::pointer_move(p); }
void HeadlessGame::pointer_up_screen(Vec2 p) { platform::inject::pointer_up(p); }

void HeadlessGame::tap(Vec2 world) {
  pointer_down(world);
  frames(1);
  pointer_up(world);
  frames(1);
}

void HeadlessGame::press(std::string_view path) {
  // An element shown in the last frame is laid out in the next one.
  frames(1);
  auto* rect = get(path).get_component<platform::RectTransform>();
  if (!rect) throw std::runtime_error(std::string(path) + " is not an interface element");
  Vec2 p = rect->local_to_screen(rect->rect().center());
  pointer_down_screen(p);
  frames(1);
  pointer_up_screen(p);
  frames(1);
}

void HeadlessGame::drag(const std::vector<Vec2>& pts, float units_per_frame) {
  if (pts.empty()) return;
  pointer_down(pts.front());
  frames(1);
  Vec2 cur = pts.front();
  for (size_t i = 1; i < pts.size(); ++i) {
    Vec2 target = pts[i];
    float len = Vec2::distance(cur, target);
    // At least one step, so a repeated point still gives a sample and the division below never
    // meets zero. At 0.25 units a frame, a stretch of 1.1 units takes ceil(4.4) = 5 steps of 0.22.
    int steps = std::max(1, static_cast<int>(std::ceil(len / units_per_frame)));
    Vec2 from = cur;
    for (int s = 1; s <= steps; ++s) {
      // Interpolates from the fixed start of the stretch, not from the moving cur, which keeps the
      // steps equal and ends the last one on the target.
      cur = Vec2::lerp(from, target, static_cast<float>(s) / steps);
      pointer_move(cur);
      frames(1);
    }
  }
  pointer_up(cur);
  frames(1);
}

void HeadlessGame::key(platform::Key k) {
  platform::inject::key_down(k);
  frames(1);
  platform::inject::key_up(k);
  frames(1);
}

}  // namespace mnau::test
