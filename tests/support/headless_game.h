#pragma once
// The test harness: boots the real engine through the headless host on a given scene,
// with a temporary data folder and a fixed seed, advances frames or seconds, and
// drives the primary pointer and keys through the same SDL event path the window uses.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/host.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/node.h"

namespace mnau::platform {
class FakeAdService;
}

namespace mnau::test {

// A fresh folder under the system temp dir, removed with its contents at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class HeadlessGame {
 public:
  struct Options {
    std::string scene;            // empty: the host's start scene
    std::optional<int> level;     // start the game scene at this level
    uint64_t seed = 7;
    int width = 1920, height = 1080;
    std::filesystem::path assets = MNAU_TEST_ASSETS;
    std::filesystem::path data_dir;  // empty: a fresh temp folder
    bool fake_ads = false;           // the test's advertising service in place of the local one
    bool no_ads = false;             // advertising switched off, as --no-ads does
    bool render = false;             // draw every frame (for screenshots through host().renderer())
  };

  HeadlessGame();
  explicit HeadlessGame(Options options);
  ~HeadlessGame();

  platform::Engine& engine() { return host_->engine(); }
  app::Host& host() { return *host_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  // The fake advertising service (Options::fake_ads); throws when another is installed.
  platform::FakeAdService& fake_ads();

  // Fixed frames of 1/60 s.
  void frames(int n = 1);
  void seconds(double s);
  double time() { return engine().time().time(); }

  // Runs frames until the level's cat has been placed (the game scene reloads once at
  // start for the persistent root); throws when none comes within max_frames.
  void until_cat(int max_frames = 120);

  // Object at a path from a scene root (active scene, then the persistent one).
  platform::Node* find(std::string_view path);
  // Like find, but fails the test (throws) when the object is missing.
  platform::Node& get(std::string_view path);

  // --- pointer, in screen pixels or world units (through the main camera) ---
  platform::Vec2 world_to_screen(platform::Vec2 world);
  void pointer_down_screen(platform::Vec2 p);
  void pointer_move_screen(platform::Vec2 p);
  void pointer_up_screen(platform::Vec2 p);
  void pointer_down(platform::Vec2 world) { pointer_down_screen(world_to_screen(world)); }
  void pointer_move(platform::Vec2 world) { pointer_move_screen(world_to_screen(world)); }
  void pointer_up(platform::Vec2 world) { pointer_up_screen(world_to_screen(world)); }
  // Down, one frame, up, one frame.
  void tap(platform::Vec2 world);
  // Presses at the first point, then one pointer sample per frame at a steady speed
  // (world units per frame) through the points, and releases at the last.
  void drag(const std::vector<platform::Vec2>& world_points, float units_per_frame = 0.25f);

  // Taps the centre of the interface element at path after a frame that lays it out:
  // down, a frame, up, a frame.
  void press(std::string_view path);

  void key(platform::Key k);  // down for one frame, then up

 private:
  std::optional<TempDir> temp_;
  std::filesystem::path data_dir_;
  std::unique_ptr<app::Host> host_;
};

}  // namespace mnau::test
