#include "platform/render/render_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/render/box_present.h"
#include "platform/render/first_window.h"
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
  void frame_begin() override {
    if (host) host->watch_close();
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
  if (!config.headless && !config.software && !config.fullscreen && host->open_first_window()) {
    result.host = std::move(host);
    return result;
  }
  if (!host->start_video(result)) return result;  // the host's destructor stops video again
  if (!host->open_window(result)) return result;
  host->make_renderer(!config.software);
  if (!host->finish_renderer(result)) return result;
  result.host = std::move(host);
  return result;
}

bool RenderHost::start_video(CreateResult& result) {
  int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
  if (config_.headless) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (rc != 0) {
    result.error = std::string("cannot start video: ") + SDL_GetError();
    result.no_display = !config_.headless;
    return false;
  }
  quit_video_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!config_.headless && (is_display_less(driver) || SDL_GetNumVideoDisplays() < 1)) {
    // SDL falls back to its off-screen driver when nothing else opens: a window there
    // would never be seen.
    result.error = std::string("no display available (video driver '") + (driver ? driver : "none") + "')";
    result.no_display = true;
    return false;
  }
  return true;
}

bool RenderHost::open_window(CreateResult& result) {
  int w = config_.width, h = config_.height;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (!config_.headless) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      // Keep the asked aspect but fit the desktop with a margin for decorations.
      float fit = std::min({1.0f, 0.9f * usable.w / w, 0.9f * usable.h / h});
      w = std::max(1, static_cast<int>(w * fit));
      h = std::max(1, static_cast<int>(h * fit));
    }
    if (config_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  // SDL's OpenGL renderer replaces a window made without OpenGL by one with it (a
  // second window, tens of milliseconds at start-up): ask for it from the start.
  if (!config_.software && !config_.headless) flags |= SDL_WINDOW_OPENGL;
  // Headless frames go to a target texture; the off-screen window only has to exist,
  // and a small one keeps each present from copying a whole screen.
  if (config_.headless) w = h = kHeadlessWindowSize;
  window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    result.error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  return true;
}

void RenderHost::make_renderer(bool accelerated) {
  if (accelerated) {
    Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (config_.vsync && !config_.headless) rflags |= SDL_RENDERER_PRESENTVSYNC;
    renderer_ = SDL_CreateRenderer(window_, -1, rflags);
    if (!renderer_) log::warning(std::string("no accelerated renderer (") + SDL_GetError() + "), drawing in software");
  }
  if (!renderer_) {
    // The window's framebuffer must not go through OpenGL again, or every present is slow.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    renderer_ = SDL_CreateRenderer(window_, software_driver_index(), SDL_RENDERER_SOFTWARE);
  }
}

bool RenderHost::finish_renderer(CreateResult& result) {
  if (!renderer_) {
    result.error = std::string("cannot create a renderer: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(renderer_, &info);
  renderer_name_ = info.name;
  accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  if (config_.headless && !make_target(config_.width, config_.height)) {
    result.error = std::string("cannot create the off-screen frame: ") + SDL_GetError();
    return false;
  }
  if (!config_.headless && (info.flags & SDL_RENDERER_TARGETTEXTURE)) {
    // Where boxes of the back buffer can be shown it is never swapped and keeps the frame
    // itself: frames are drawn straight into it, with no texture to fill and copy.
    if (accelerated_) box_present_ = BoxPresent::create(window_);
    // Elsewhere the window's frames are drawn into a texture that outlives each present,
    // so a frame that changed in one place is drawn again only there.
    Vec2 px = pixel_size();
    if (!box_present_ && !make_target(static_cast<int>(px.x), static_cast<int>(px.y)))
      log::warning(std::string("no frame texture (") + SDL_GetError() + "), every frame is drawn whole");
  }
  if (textures_)
    textures_->set_renderer(renderer_);
  else
    make_texture_cache();
  last_size_ = pixel_size();
  return true;
}

void RenderHost::make_texture_cache() {
  auto cache = std::make_unique<TextureCache>(renderer_, "assets");
  // A window keeps drawing while large pictures are made; headless runs draw each
  // frame whole, as tools and tests expect.
  cache->set_background(!config_.headless);
  textures_ = std::move(cache);
}

bool RenderHost::open_first_window() {
  first_window_ = FirstWindow::open(config_.width, config_.height, config_.title);
  if (!first_window_) return false;
  // SDL's software renderer needs no video: it draws into the window's pixels, which
  // go to the window at each present until OpenGL is up.
  first_frame_ = first_window_->frame();
  renderer_ = SDL_CreateSoftwareRenderer(first_frame_);
  if (!renderer_) {
    log::warning(std::string("no software frame for the first window (") + SDL_GetError() + ")");
    drop_first_frame(nullptr);
    first_window_.reset();
    return false;
  }
  renderer_name_ = "software";
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  make_texture_cache();
  textures_->set_keep_pixels(true);  // OpenGL takes the first frame's pictures as they are
  last_size_ = pixel_size();
  return true;
}

void RenderHost::drop_first_frame(SDL_Renderer* software) {
  if (software) SDL_DestroyRenderer(software);
  first_frame_ = nullptr;  // the first window's
  if (first_window_) first_window_->release_frame();
}

bool RenderHost::open_gl_window(std::string& error) {
  if (!first_frame_) return true;
  // The software renderer stays until OpenGL has taken its pictures over.
  SDL_Renderer* software = std::exchange(renderer_, nullptr);
  auto drop_software = [&] {
    if (!first_frame_) return;
    if (!window_) textures_->set_renderer(nullptr);  // failed before OpenGL had them
    drop_first_frame(std::exchange(software, nullptr));
  };
  CreateResult result;
  if (!start_video(result)) {
    drop_software();
    error = result.error;
    return false;
  }
  // SDL's OpenGL goes into the window the first frame is in when told the window is
  // meant for it; SDL then reads its size and state from the server.
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
  window_ = SDL_CreateWindowFrom(first_window_->native());
  SDL_ResetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL);
  if (window_ && first_window_->hand_over(window_)) {
    SDL_SetWindowTitle(window_, config_.title.c_str());
    make_renderer(true);
  }
  SDL_RendererInfo info{};
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED)) {
    // A server whose OpenGL does not take the screen's own visual: a window of SDL's
    // choosing replaces the first one, as every start did before.
    log::warning(std::string("the first window cannot take OpenGL (") + SDL_GetError() + "), opening another");
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    drop_software();
    first_window_.reset();
    if (!open_window(result)) {
      error = result.error;
      return false;
    }
    make_renderer(true);
  }
  const Vec2 first_size = last_size_;
  const bool ok = finish_renderer(result);
  drop_software();
  if (!ok) {
    error = result.error;
    return false;
  }
  ++damage_generation_;
  auto listeners = renderer_listeners_;
  for (auto& [id, l] : listeners) l();
  // The window may have been resized while OpenGL came up.
  last_size_ = first_size;
  size_changed();
  return true;
}

void RenderHost::watch_close() {
  if (!first_window_ || !window_ || close_sent_ || !first_window_->close_requested()) return;
  // What SDL sends when the window manager closes the last of its own windows.
  close_sent_ = true;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(window_);
  SDL_PushEvent(&e);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

int RenderHost::add_renderer_listener(std::function<void()> listener) {
  renderer_listeners_.emplace_back(next_listener_, std::move(listener));
  return next_listener_++;
}

void RenderHost::remove_renderer_listener(int id) {
  std::erase_if(renderer_listeners_, [id](const auto& p) { return p.first == id; });
}

RenderHost::~RenderHost() {
  detach();
  box_present_.reset();
  textures_.reset();
  if (target_) SDL_DestroyTexture(target_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  first_window_.reset();  // SDL leaves a window it did not make to its maker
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
  if (first_frame_) {
    first_window_->show();
    return;
  }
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
