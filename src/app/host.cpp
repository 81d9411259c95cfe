#include "app/host.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <stdexcept>

#include "app/composition.h"
#include "app/start_trace.h"
#include "core/menu.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/content_error.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_manager.h"
#include "platform/pathline/path_line.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/render_components.h"
#include "platform/render/render_host.h"
#include "platform/render/renderer.h"
#include "platform/render/world_renderer.h"
#include "platform/resources/resources.h"
#include "platform/services/ad_panel.h"
#include "platform/services/app_services.h"
#include "platform/softbody/soft_body.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/ui.h"

namespace mnau::app {

using namespace platform;

namespace {

constexpr const char* kNoDisplay = "no display available; run with --headless";

// SDL quietly falls back to its offscreen driver when there is no display; a player
// would then see nothing, so a window host needs a real one.
bool display_expected() {
#if defined(__linux__) && !defined(__ANDROID__)
  if (std::getenv("SDL_VIDEODRIVER")) return true;
  auto set = [](const char* v) { return v && *v; };
  return set(std::getenv("DISPLAY")) || set(std::getenv("WAYLAND_DISPLAY"));
#else
  return true;
#endif
}

void register_all_components() {
  register_camera_component();
  register_render_components();
  register_physics_components();
  register_softbody_components();
  register_pathline_components();
  register_audio_components();
  register_ui_components();
  game::register_components();
}

}  // namespace

Host::Host(HostOptions options) : options_(std::move(options)) {
  trace_frames_ = std::getenv("MNAU_TRACE_FRAMES") != nullptr;
  if (!options_.headless && !display_expected()) throw std::runtime_error(kNoDisplay);
  EngineConfig cfg;
  cfg.assets_dir = options_.assets_dir;
  cfg.data_dir = options_.data_dir;
  cfg.seed = options_.seed;
  cfg.headless = options_.headless;
  // The store's file and the sound device open on a helper thread while video and the
  // window with OpenGL come up here: none of them needs the others, and the window is
  // most of the time to the first frame. The folder's lock is taken now, so a second
  // copy of the game stops before any window opens.
  std::unique_ptr<StoreOpening> store;
  try {
    store = std::make_unique<StoreOpening>(cfg);
  } catch (const StoreInUse& e) {
    // A windowed player may have no terminal to read.
    if (!options_.headless) show_error_box("Mnau", std::string("Mnau is already running: ") + e.what() + ".");
    throw;
  }
  AudioOptions audio;
  audio.headless = options_.headless;
  auto opened = std::async(std::launch::async, [&store, audio] {
    store->open();
    return open_sound_output(audio);
  });
  init_sdl();
  trace_start("video");

  engine_ = std::make_unique<Engine>(cfg);
  engine_->input().set_screen_size(
      {static_cast<float>(options_.screen_width), static_cast<float>(options_.screen_height)});
  register_all_components();
  Resources& resources = install_resources(*engine_);
  // The game's layers, physics and sorting layers: without them every prefab would fail
  // later on a layer name, which would blame the wrong file.
  const Json& settings = resources.settings();
  if (!settings.is_object() || !settings.contains("layers"))
    throw ContentError("settings.json", "", "layers", "the settings name no layers");
  PhysicsSettings::global().load(settings, "settings.json");
  apply_sorting_layers(settings);
  install_tweens(*engine_);
  install_services(*engine_);
  if (options_.no_ads) AppServices::of(*engine_).switch_ads_off();
  bool draw = !options_.headless || options_.render_headless || !options_.screenshot.empty();
  if (draw) {
    RenderHostConfig rc;
    rc.headless = options_.headless;
    rc.software = options_.software_drawing;
    rc.width = options_.headless ? options_.screen_width : 1280;
    rc.height = options_.headless ? options_.screen_height : 720;
    auto created = RenderHost::create(rc);
    if (!created.host) throw std::runtime_error(created.no_display ? std::string(kNoDisplay) : created.error);
    render_host_ = std::move(created.host);
    trace_start("window");
  }
  std::unique_ptr<AudioBackend> sound = opened.get();
  store->install(*engine_);
  install_audio(*engine_, audio, std::move(sound));
  trace_start("store and sound");
  if (render_host_) renderer_ = &Renderer::install(*engine_, *render_host_);
  install_ui(*engine_);
  if (options_.make_ads)
    install_ads(*engine_, options_.make_ads());
  else
    install_local_ads(*engine_);
}

Host::~Host() {
  engine_.reset();
  render_host_.reset();
  if (sdl_started_) SDL_Quit();
}

void Host::init_sdl() {
  // No SDL timer subsystem: nothing uses SDL timers (ticks, delays and event waits work
  // without it), and it would start a thread of its own.
  if (options_.headless) {
    if (SDL_Init(SDL_INIT_EVENTS) != 0)
      throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
  } else {
    // Video is started by the render host: on X11 only after the first frame is shown.
    if (SDL_Init(SDL_INIT_EVENTS) != 0) throw std::runtime_error(kNoDisplay);
  }
  sdl_started_ = true;
}

void Host::start() {
  if (options_.level) game::start_at_level(*options_.level);
  game::_menu::state.prepare_next_scene = options_.prepare_next_scene;
  engine_->scenes().load_now(options_.level ? game::kGameScene : options_.start_scene);
  trace_start("scene loaded");
}

void Host::open_gl_window() {
  std::string error;
  if (!render_host_->open_gl_window(error)) throw std::runtime_error(error);
  trace_start("OpenGL");
  // The frame on screen once more, now through OpenGL and whole: the same picture, so
  // the switch is not seen (a level's backdrops still come when they are ready).
  renderer_->invalidate();
  if (!options_.level) renderer_->complete_next_frame();
  renderer_->render();
}

void Host::maybe_request_screenshot(bool last_frame) {
  if (!renderer_ || options_.screenshot.empty() || screenshot_requested_) return;
  bool due = options_.screenshot_at >= 0 ? engine_->time().time() + 1e-9 >= options_.screenshot_at : last_frame;
  if (!due) return;
  renderer_->request_screenshot(options_.screenshot);
  screenshot_requested_ = true;
}

void Host::frame(double dt) { engine_->frame(dt, max_steps_next_frame()); }

long Host::frame_limit() const {
  long limit = -1;
  if (options_.frames) limit = std::max(0L, *options_.frames);
  if (options_.seconds) {
    // Refused on the command line; clamped here so no cast can overflow.
    double s = std::isnan(*options_.seconds) ? 0.0 : std::clamp(*options_.seconds, 0.0, kMaxRunSeconds);
    long by_time = std::lround(s / Time::kFixedStep);
    if (limit < 0 || by_time < limit) limit = by_time;
  }
  return limit;
}

namespace {
// A frame that showed nothing new is followed by waits of up to this long; it is the
// longest frame a window ever runs (a longer stall is not game time), so no component
// sees a frame it could not see before.
constexpr double kMaxIdle = 0.25;
constexpr int kStillFramesBeforeIdle = 3;
}  // namespace

int Host::max_steps_next_frame() const {
  // After a planned wait every fixed step of the waited time runs: physics and game time
  // stay with real time while nothing is drawn.
  if (!idled_) return Time::kMaxStepsPerFrame;
  return Time::kMaxStepsPerFrame + static_cast<int>(std::ceil(kMaxIdle / Time::kFixedStep));
}

void Host::wait_for_next_frame(uint64_t frame_start) {
  // A shown frame was paced by vsync already; the padding covers drivers without it.
  // A frame that showed nothing new is not followed by another until the next step,
  // and after a few of them not until an event, a due timer or tween, or kMaxIdle.
  bool shown = !renderer_ || renderer_->presented();
  still_frames_ = shown ? 0 : still_frames_ + 1;
  idled_ = false;
  auto since_start = [&] {
    return static_cast<double>(SDL_GetPerformanceCounter() - frame_start) /
           static_cast<double>(SDL_GetPerformanceFrequency());
  };
  double pad = Time::kFixedStep - since_start();
  if (pad > 0.001) SDL_Delay(static_cast<Uint32>(pad * 1000));
  if (still_frames_ < kStillFramesBeforeIdle) return;
  double idle = std::min(kMaxIdle, engine_->due_in()) - since_start();
  if (idle > 0.001) {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(idle * 1000));
    idled_ = true;
  }
}

void Host::trace_frame(long n) {
  if (!trace_frames_) return;
  const uint64_t now = SDL_GetPerformanceCounter();
  if (last_frame_trace_ != 0 && now - last_frame_trace_ < SDL_GetPerformanceFrequency()) return;
  last_frame_trace_ = now;
  log::info("frame: " + std::to_string(n) + ", level " + std::to_string(game::_menu::hrana_levelka));
}

int Host::run() {
  start();
  if (renderer_ && !options_.headless) {
    renderer_->set_present_only_changes(true);
    // The start-up scene's few pictures (its title) are made within its first frame; a
    // level's large backdrops would hold back its first frame by a tenth of a second,
    // so a run that starts in a level shows them when they are ready, as later frames do.
    if (!options_.level) renderer_->complete_next_frame();
  }
  const double step = Time::kFixedStep;
  long end = frame_limit();
  bool first_frame = render_host_ && render_host_->first_frame();
  bool decided = false;
  Uint64 last = SDL_GetPerformanceCounter();
  for (long n = 0; end < 0 || n < end; ++n) {
    double dt = step;
    if (!options_.headless) {
      Uint64 now = SDL_GetPerformanceCounter();
      dt = static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
      last = now;
      // A long stall (a dragged window) is not game time.
      if (dt > kMaxIdle) dt = kMaxIdle;
    }
    maybe_request_screenshot(end >= 0 && n == end - 1);
    if (end >= 0 && n == end - 1) engine_->scenes().end_with_this_frame();
    frame(dt);
    if (first_frame) {
      first_frame = false;
      open_gl_window();
    }
    trace_frame(n);
    if (engine_->input().quit_requested()) break;
    if (auto* services = engine_->module<AppServices>(); services && services->quit_requested()) break;
    if (!options_.headless) wait_for_next_frame(last);
    if (decided || !after_frame_ || after_frame_()) continue;
    decided = true;
    double after = std::isnan(options_.after_outcome) ? 0.0 : std::clamp(options_.after_outcome, 0.0, kMaxRunSeconds);
    long tail = std::lround(after / step);
    if (tail > 0) {
      end = n + 1 + tail;
      continue;
    }
    // Ended early: the screenshot of "the end" is this moment.
    if (renderer_ && !options_.screenshot.empty() && !screenshot_requested_ && options_.screenshot_at < 0) {
      maybe_request_screenshot(true);
      engine_->scenes().end_with_this_frame();
      frame(dt);
    }
    break;
  }
  if (!options_.screenshot.empty() && (!renderer_ || renderer_->last_screenshot().empty())) {
    log::error("the screenshot " + options_.screenshot.string() + " was not written");
    return 1;
  }
  return 0;
}

}  // namespace mnau::app
