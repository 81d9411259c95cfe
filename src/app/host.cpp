#include "app/host.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "platform/engine/log.h"
#include "platform/engine/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/resources/resources.h"

namespace mnau::app {

using namespace platform;

struct Host::Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~Window() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }
};

namespace {
void register_all_components() {
  register_camera_component();
}
}  // namespace

Host::Host(HostOptions options) : options_(std::move(options)) {
  init_sdl();
  EngineConfig cfg;
  cfg.assets_dir = options_.assets_dir;
  cfg.data_dir = options_.data_dir;
  cfg.seed = options_.seed;
  cfg.headless = options_.headless;
  engine_ = std::make_unique<Engine>(cfg);
  engine_->input().set_screen_size(
      {static_cast<float>(options_.screen_width), static_cast<float>(options_.screen_height)});
  register_all_components();
  install_resources(*engine_);

  if (!options_.headless) {
    window_ = std::make_unique<Window>();
    window_->window = SDL_CreateWindow("Mnau", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_->window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    window_->renderer = SDL_CreateRenderer(window_->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!window_->renderer) throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
  }
}

Host::~Host() {
  engine_.reset();
  window_.reset();
  if (sdl_started_) SDL_Quit();
}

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
}  // namespace

void Host::init_sdl() {
  Uint32 flags = SDL_INIT_EVENTS | SDL_INIT_TIMER;
  if (!options_.headless) {
    if (!display_expected()) throw std::runtime_error(kNoDisplay);
    flags |= SDL_INIT_VIDEO;
    if (SDL_Init(flags) != 0) throw std::runtime_error(kNoDisplay);
    sdl_started_ = true;
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!std::getenv("SDL_VIDEODRIVER") && (driver == "offscreen" || driver == "dummy"))
      throw std::runtime_error(kNoDisplay);
    return;
  } else if (SDL_Init(flags) != 0) {
    throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
  }
  sdl_started_ = true;
}

void Host::start() { engine_->scenes().load_now(options_.start_scene); }

void Host::frame(double dt) {
  engine_->frame(dt);
  if (window_) {
    Color bg{0.2f, 0.2f, 0.25f, 1};
    if (Camera* cam = Camera::main()) bg = cam->background;
    SDL_SetRenderDrawColor(window_->renderer, static_cast<Uint8>(bg.r * 255), static_cast<Uint8>(bg.g * 255),
                           static_cast<Uint8>(bg.b * 255), 255);
    SDL_RenderClear(window_->renderer);
    SDL_RenderPresent(window_->renderer);
  }
}

int Host::run() {
  start();
  const double step = Time::kFixedStep;
  long max_frames = -1;
  if (options_.frames) max_frames = *options_.frames;
  if (options_.seconds) max_frames = std::lround(*options_.seconds / step);
  Uint64 last = SDL_GetPerformanceCounter();
  for (long n = 0; max_frames < 0 || n < max_frames; ++n) {
    double dt = step;
    if (!options_.headless) {
      Uint64 now = SDL_GetPerformanceCounter();
      dt = static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
      last = now;
      if (dt > 0.25) dt = 0.25;
    }
    frame(dt);
    if (engine_->input().quit_requested()) break;
  }
  return 0;
}

}  // namespace mnau::app
