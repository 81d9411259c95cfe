#pragma once
// The video side of the host: the SDL window (or an off-screen one when headless) and
// its SDL_Renderer, plus the texture cache that belongs to that renderer. The engine
// never sees SDL; the Renderer module draws through this.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/math.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
union SDL_Event;

namespace mnau::platform {

class BoxPresent;
class FirstWindow;

// A box of the window in pixels, origin top left.
struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
};
class Engine;
class TextureCache;

struct RenderHostConfig {
  // Headless: SDL's off-screen video driver, no display needed. Set before any video use.
  bool headless = false;
  // Screen size in pixels: the window's initial size, or the fixed size when headless.
  int width = 1920;
  int height = 1080;
  std::string title = "Mnau";
  bool vsync = true;
  bool fullscreen = false;
  // Skip the accelerated renderer and use SDL's software renderer.
  bool software = false;
};

class RenderHost {
 public:
  struct CreateResult {
    std::unique_ptr<RenderHost> host;  // null on failure
    std::string error;                 // why it failed, for the log
    bool no_display = false;           // window mode with no display to open it on
  };
  // Starts SDL video and opens the window and its renderer. Window mode without a
  // display fails with no_display set (the app then suggests --headless).
  // On X11 the window comes first, without SDL video or OpenGL, and the first frames are
  // drawn in software into it (see first_frame()); open_gl_window() brings up the rest.
  static CreateResult create(const RenderHostConfig& config);
  // Frames are drawn by SDL's software renderer and put into the first window: video
  // and OpenGL are not up yet, and there is no SDL window.
  bool first_frame() const { return first_frame_ != nullptr; }
  // Starts SDL video and OpenGL in the first window (a window of SDL's own where OpenGL
  // cannot take that one). The software renderer and its textures are gone after it;
  // renderer listeners are told, and the next frame must be drawn whole. Without a
  // first frame it does nothing. False, with the reason, when video cannot start.
  bool open_gl_window(std::string& error);
  // Called after open_gl_window() replaced the renderer: every texture of the old one
  // is unusable and must be asked for again.
  int add_renderer_listener(std::function<void()> listener);
  void remove_renderer_listener(int id);
  ~RenderHost();
  RenderHost(const RenderHost&) = delete;
  RenderHost& operator=(const RenderHost&) = delete;

  SDL_Window* window() const { return window_; }
  SDL_Renderer* sdl_renderer() const { return renderer_; }
  TextureCache& textures() { return *textures_; }
  const RenderHostConfig& config() const { return config_; }

  bool headless() const { return config_.headless; }
  bool accelerated() const { return accelerated_; }
  // SDL's name of the renderer in use ("opengl", "software", ...).
  const std::string& renderer_name() const { return renderer_name_; }

  // Size of what is drawn, in pixels (window points times the display scale).
  Vec2 pixel_size() const;
  // Window coordinates times this give pixels.
  float pixel_scale() const;
  // Shows the frame drawn so far (a window's is drawn into a texture that keeps it).
  void present();
  // Shows the frame drawn so far where only these boxes changed since the last present;
  // a driver that cannot show a part shows the whole frame.
  void present_boxes(std::span<const PixelBox> boxes);
  // What was drawn stays in place after a present, so a frame may redraw only a part.
  bool keeps_frame() const { return target_ != nullptr || box_present_ != nullptr; }
  // Frames are drawn straight into the window's back buffer and shown box by box.
  bool shows_boxes() const { return box_present_ != nullptr; }

  // Resizes the window (headless: the off-screen surface); the usual resize path runs.
  void set_size(int width, int height);

  bool fullscreen() const;
  void set_fullscreen(bool on);
  void toggle_fullscreen() { set_fullscreen(!fullscreen()); }

  // Keeps the engine's screen size and pixel scale current, toggles fullscreen on F11
  // and re-rasterises art when the size changes. Call once after creating the engine;
  // detach() (or destroying either side first) stops it.
  void attach(Engine& engine);
  void detach();

  // Called after every change of the pixel size, with the new size.
  int add_resize_listener(std::function<void(Vec2)> listener);
  void remove_resize_listener(int id);
  // Changes of the pixel size so far (a counter other modules can watch).
  int size_generation() const { return size_generation_; }

  // Counts what may have spoilt the picture on screen (window shown, uncovered,
  // resized, ...): a frame must be presented again after it changes.
  int damage_generation() const { return damage_generation_; }

  // Window and keyboard events that concern the host (resize, F11). attach() routes
  // the engine's events here; exposed for hosts that poll events themselves.
  void handle_event(const SDL_Event& e);

 private:
  RenderHost() = default;
  // The steps of create(), shared with open_gl_window(); each fills result on failure.
  bool start_video(CreateResult& result);
  bool open_window(CreateResult& result);
  void make_renderer(bool accelerated);
  bool finish_renderer(CreateResult& result);
  void make_texture_cache();
  bool open_first_window();
  // Destroys the software renderer (given) and gives the first window's frame back.
  void drop_first_frame(SDL_Renderer* software);
  // The window manager's close request for the first window comes to its maker, not SDL.
  void watch_close();
  void size_changed();
  bool make_target(int width, int height);

  RenderHostConfig config_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  // Headless frames are drawn into this texture: the off-screen driver's surface keeps
  // its first size, the texture follows set_size(). A window's too, unless box_present_
  // shows its back buffer, which then keeps the frame.
  SDL_Texture* target_ = nullptr;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<BoxPresent> box_present_;  // software OpenGL under X11: show only what changed
  std::unique_ptr<FirstWindow> first_window_;  // the window SDL took over, when it did
  SDL_Surface* first_frame_ = nullptr;          // the first window's, drawn in software
  bool close_sent_ = false;
  bool accelerated_ = false;
  std::string renderer_name_;
  Vec2 last_size_{};
  int size_generation_ = 0;
  int damage_generation_ = 0;
  friend class HostLink;
  class HostLink* link_ = nullptr;  // lives in the attached engine
  int input_listener_ = 0;
  std::vector<std::pair<int, std::function<void(Vec2)>>> resize_listeners_;
  std::vector<std::pair<int, std::function<void()>>> renderer_listeners_;
  int next_listener_ = 1;
  bool quit_video_ = false;
};

}  // namespace mnau::platform
