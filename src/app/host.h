#pragma once
// The two hosts of the one engine: a window (SDL video, real audio, wall-clock frames)
// and headless (no window or audio device, fixed frames of 1/60 s as fast as possible,
// scripted input). Tests, tools and benchmarks use the headless host.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/engine.h"

namespace mnau::platform {
class AdService;
class RenderHost;
class Renderer;
}  // namespace mnau::platform

namespace mnau::app {

// The longest run the command line accepts, in seconds of game time (11 days).
inline constexpr double kMaxRunSeconds = 1e6;

struct HostOptions {
  bool headless = false;
  std::filesystem::path assets_dir = MNAU_DEFAULT_ASSETS;
  std::filesystem::path data_dir;  // empty: the platform's user data folder
  uint64_t seed = 1;
  std::string start_scene = "preloader";
  std::optional<int> level;       // start the game scene at this level
  std::optional<double> seconds;  // stop after this much game time
  std::optional<long> frames;     // or this many frames, whichever comes first
  // Game time the run goes on for once the after-frame hook has ended it (an autoplay's
  // outcome), not bounded by seconds/frames: the result screen stays observable.
  double after_outcome = 0;
  std::filesystem::path screenshot;
  double screenshot_at = -1;  // seconds of game time; < 0: at the end of the run
  int screen_width = 1920, screen_height = 1080;
  // Headless runs draw nothing unless a screenshot is asked for or this is set.
  bool render_headless = false;
  // Drawn by SDL's software renderer, as a window's first frame on X11 is.
  bool software_drawing = false;
  // No advertising at all this run, whatever the settings say.
  bool no_ads = false;
  // Scenes prepare their successor in the background (off for plays that never switch).
  bool prepare_next_scene = true;
  // The advertising service; empty: the shipped local one (tests put a fake here).
  std::function<std::unique_ptr<platform::AdService>()> make_ads;
};

class Host {
 public:
  // Throws std::runtime_error with a one-line message when the host cannot start.
  explicit Host(HostOptions options);
  ~Host();

  platform::Engine& engine() { return *engine_; }
  // nullptr in a headless run that draws nothing.
  platform::Renderer* renderer() { return renderer_; }
  const HostOptions& options() const { return options_; }

  // Loads the start scene (or the game scene at options.level).
  void start();
  // The same at this level, on a host built without one.
  void start_at(int level) {
    options_.level = level;
    start();
  }
  // One frame: headless always 1/60 s, a window the measured frame time.
  void frame(double dt);
  // Runs until quit or the time/frame limit. Returns the process exit code.
  int run();
  // Called after every frame of run(); returning false ends the run (autoplay), after
  // options.after_outcome more seconds. It is not called again after that.
  void set_after_frame(std::function<bool()> hook) { after_frame_ = std::move(hook); }

 private:
  // After the first frame was shown in software: OpenGL takes the window over.
  void open_gl_window();
  void init_sdl();
  // Frames the run may take: the earlier of the two limits, -1 when there is none.
  long frame_limit() const;
  void maybe_request_screenshot(bool last_frame);
  // Window: waits after a frame, until the next one is worth running.
  void wait_for_next_frame(uint64_t frame_start);
  // Fixed steps the next frame may run: more after an idle wait.
  int max_steps_next_frame() const;
  HostOptions options_;
  std::unique_ptr<platform::RenderHost> render_host_;
  std::unique_ptr<platform::Engine> engine_;
  platform::Renderer* renderer_ = nullptr;
  bool sdl_started_ = false;
  bool screenshot_requested_ = false;
  int still_frames_ = 0;  // frames in a row that showed nothing new
  bool idled_ = false;    // the last wait was for an event or a due time
  // MNAU_TRACE_FRAMES: a log line with the frame count and the level played about once
  // a second of wall time, so a harness outside the process can tell a hang from a
  // quiet screen.
  bool trace_frames_ = false;
  uint64_t last_frame_trace_ = 0;
  void trace_frame(long n);
  std::function<bool()> after_frame_;
};

}  // namespace mnau::app
