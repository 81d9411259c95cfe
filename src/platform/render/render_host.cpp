#include "platform/render/render_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/render/box_present.h"
#include "platform/render/texture.h"

namespace mnau::platform {

// Lives in the attached engine, so the host learns when the engine goes first.
class HostLink : public EngineModule {
 public:
  HostLink(Engine& e, RenderHost* h) : engine(e), host(h) {}
  ~HostLink() override {
    if (host) {
      host->link_ = nullptr;
      host->input_listener_ = 0;
    }
  }
  Engine& engine;
  RenderHost* host;
};

namespace {

constexpr int kHeadlessWindowSize = 16;

bool is_display_less(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Mesa's software rasteriser (llvmpipe) starts a rasterising and a compute thread per
// core by default, 30 on a 15-core machine, for frames that mostly change a few small
// boxes. Idle, drawing and start-up cost the same with 2, 4 or 15; a whole new screen
// (the level select opening, a fade, a resize) took twice as long with 2 as with 15,
// and as long with 4. A player's own setting wins, and no other driver reads it.
void default_software_rasteriser_threads() { SDL_setenv("LP_NUM_THREADS", "4", 0); }

int software_driver_index() {
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0) return i;
  }
  return -1;
}

}  // namespace

RenderHost::CreateResult RenderHost::create(const RenderHostConfig& config) {
  CreateResult result;
  std::unique_ptr<RenderHost> host(new RenderHost());
  host->config_ = config;
  host->config_.width = std::max(1, config.width);
  host->config_.height = std::max(1, config.height);

  if (config.headless) {
    if (SDL_WasInit(SDL_INIT_VIDEO) && !is_display_less(SDL_GetCurrentVideoDriver())) {
      result.error = std::string("video already started with the driver '") + SDL_GetCurrentVideoDriver() +
                     "'; headless rendering needs the off-screen driver";
      return result;
    }
    // The off-screen driver gives real OpenGL through EGL without any display.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  }
  default_software_rasteriser_threads();
  int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
  if (config.headless) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (rc != 0) {
    result.error = std::string("cannot start video: ") + SDL_GetError();
    result.no_display = !config.headless;
    return result;
  }
  host->quit_video_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!config.headless && (is_display_less(driver) || SDL_GetNumVideoDisplays() < 1)) {
    // SDL falls back to its off-screen driver when nothing else opens: a window there
    // would never be seen.
    result.error = std::string("no display available (video driver '") + (driver ? driver : "none") + "')";
    result.no_display = true;
    return result;  // the host's destructor stops video again
  }

  int w = host->config_.width, h = host->config_.height;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (!config.headless) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      // Keep the asked aspect but fit the desktop with a margin for decorations.
      float fit = std::min({1.0f, 0.9f * usable.w / w, 0.9f * usable.h / h});
      w = std::max(1, static_cast<int>(w * fit));
      h = std::max(1, static_cast<int>(h * fit));
    }
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  // SDL's OpenGL renderer replaces a window made without OpenGL by one with it (a
  // second window, tens of milliseconds at start-up): ask for it from the start.
  if (!config.software && !config.headless) flags |= SDL_WINDOW_OPENGL;
  // Headless frames go to a target texture; the off-screen window only has to exist,
  // and a small one keeps each present from copying a whole screen.
  if (config.headless) w = h = kHeadlessWindowSize;
  host->window_ =
      SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!host->window_) {
    result.error = std::string("cannot open the window: ") + SDL_GetError();
    return result;
  }

  if (!config.software) {
    Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (config.vsync && !config.headless) rflags |= SDL_RENDERER_PRESENTVSYNC;
    host->renderer_ = SDL_CreateRenderer(host->window_, -1, rflags);
    if (!host->renderer_)
      log::warning(std::string("no accelerated renderer (") + SDL_GetError() + "), drawing in software");
  }
  if (!host->renderer_) {
    // The window's framebuffer must not go through OpenGL again, or every present is slow.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    host->renderer_ = SDL_CreateRenderer(host->window_, software_driver_index(), SDL_RENDERER_SOFTWARE);
  }
  if (!host->renderer_) {
    result.error = std::string("cannot create a renderer: ") + SDL_GetError();
    return result;
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(host->renderer_, &info);
  host->renderer_name_ = info.name;
  host->accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  SDL_SetRenderDrawBlendMode(host->renderer_, SDL_BLENDMODE_BLEND);
  if (config.headless && !host->make_target(host->config_.width, host->config_.height)) {
    result.error = std::string("cannot create the off-screen frame: ") + SDL_GetError();
    return result;
  }
  if (!config.headless && (info.flags & SDL_RENDERER_TARGETTEXTURE)) {
    // Where boxes of the back buffer can be shown it is never swapped and keeps the frame
    // itself: frames are drawn straight into it, with no texture to fill and copy.
    if (host->accelerated_) host->box_present_ = BoxPresent::create(host->window_);
    // Elsewhere the window's frames are drawn into a texture that outlives each present,
    // so a frame that changed in one place is drawn again only there.
    Vec2 px = host->pixel_size();
    if (!host->box_present_ && !host->make_target(static_cast<int>(px.x), static_cast<int>(px.y)))
      log::warning(std::string("no frame texture (") + SDL_GetError() + "), every frame is drawn whole");
  }
  host->textures_ = std::make_unique<TextureCache>(host->renderer_, "assets");
  // A window keeps drawing while large pictures are made; headless runs draw each
  // frame whole, as tools and tests expect.
  host->textures_->set_background(!config.headless);
  host->last_size_ = host->pixel_size();
  result.host = std::move(host);
  return result;
}

RenderHost::~RenderHost() {
  detach();
  box_present_.reset();
  textures_.reset();
  if (target_) SDL_DestroyTexture(target_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (quit_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool RenderHost::make_target(int width, int height) {
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!t) return false;
  // A window's frame is copied 1:1 onto the window, replacing what is there.
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  if (SDL_SetRenderTarget(renderer_, t) != 0) {
    SDL_DestroyTexture(t);
    return false;
  }
  if (target_) SDL_DestroyTexture(target_);
  target_ = t;
  return true;
}

Vec2 RenderHost::pixel_size() const {
  int w = 0, h = 0;
  if (config_.headless && target_ && SDL_QueryTexture(target_, nullptr, nullptr, &w, &h) == 0)
    return {static_cast<float>(w), static_cast<float>(h)};
  // The renderer's output size would be the frame texture's.
  if (window_) SDL_GetWindowSizeInPixels(window_, &w, &h);
  if ((w <= 0 || h <= 0) && renderer_ && !target_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  if ((w <= 0 || h <= 0) && window_) SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

float RenderHost::pixel_scale() const {
  if (config_.headless && target_) return 1;
  int ww = 0, wh = 0;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  Vec2 px = pixel_size();
  return ww > 0 ? px.x / static_cast<float>(ww) : 1.0f;
}

void RenderHost::set_size(int width, int height) {
  if (!window_) return;
  width = std::max(1, width);
  height = std::max(1, height);
  if (config_.headless && target_) {
    if (!make_target(width, height))
      log::error(std::string("cannot resize the off-screen frame: ") + SDL_GetError());
  } else {
    SDL_SetWindowSize(window_, width, height);
  }
  size_changed();
}

bool RenderHost::fullscreen() const {
  return window_ &&
         (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void RenderHost::present() {
  if (box_present_) {
    Vec2 px = pixel_size();
    PixelBox all{0, 0, static_cast<int>(px.x), static_cast<int>(px.y)};
    present_boxes({&all, 1});
    return;
  }
  if (config_.headless || !target_) {
    SDL_RenderPresent(renderer_);
    return;
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  SDL_SetRenderTarget(renderer_, target_);
}

void RenderHost::present_boxes(std::span<const PixelBox> boxes) {
  if (!box_present_) {
    present();
    return;
  }
  // The frame is in the back buffer already: what SDL still batches goes out first.
  SDL_RenderFlush(renderer_);
  const int height = static_cast<int>(pixel_size().y);
  for (const PixelBox& b : boxes) box_present_->show(b.x, b.y, b.w, b.h, height);
}

void RenderHost::set_fullscreen(bool on) {
  if (!window_ || config_.headless) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    log::warning(std::string("cannot change fullscreen: ") + SDL_GetError());
  size_changed();
}

void RenderHost::attach(Engine& engine) {
  detach();
  link_ = &engine.add_module(std::make_unique<HostLink>(engine, this));
  input_listener_ = engine.input().add_listener([this](const SDL_Event& e) { handle_event(e); });
  textures_->set_assets_dir(engine.config().assets_dir);
  engine.input().set_screen_size(pixel_size());
  engine.input().set_pixel_scale(pixel_scale());
}

void RenderHost::detach() {
  if (!link_) return;
  if (input_listener_) link_->engine.input().remove_listener(input_listener_);
  link_->host = nullptr;
  link_ = nullptr;
  input_listener_ = 0;
}

int RenderHost::add_resize_listener(std::function<void(Vec2)> listener) {
  resize_listeners_.emplace_back(next_listener_, std::move(listener));
  return next_listener_++;
}

void RenderHost::remove_resize_listener(int id) {
  std::erase_if(resize_listeners_, [id](const auto& p) { return p.first == id; });
}

void RenderHost::handle_event(const SDL_Event& e) {
  if (e.type == SDL_WINDOWEVENT || e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET)
    ++damage_generation_;
  if (e.type == SDL_WINDOWEVENT &&
      (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
    size_changed();
  } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
    toggle_fullscreen();
  }
}

void RenderHost::size_changed() {
  ++damage_generation_;
  Vec2 size = pixel_size();
  if (link_) {
    link_->engine.input().set_screen_size(size);
    link_->engine.input().set_pixel_scale(pixel_scale());
  }
  if (size == last_size_) return;
  last_size_ = size;
  if (box_present_) {
    // The driver sizes its back buffer anew only at a swap: without one, every later
    // frame would land in a buffer of the old size.
    SDL_RenderPresent(renderer_);
  }
  if (!config_.headless && target_ && !make_target(static_cast<int>(size.x), static_cast<int>(size.y))) {
    log::warning(std::string("cannot resize the frame texture (") + SDL_GetError() + "), drawing whole frames");
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_DestroyTexture(target_);
    target_ = nullptr;
  }
  ++size_generation_;
  // The art's old rasters stay: they stand in while what is drawn is made at the new
  // size, and age out of the cache after.
  auto listeners = resize_listeners_;
  for (auto& [id, l] : listeners) l(size);
}

}  // namespace mnau::platform
