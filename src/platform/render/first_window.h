#pragma once
// A window opened straight on the X server, so the start-up scene's first frame can be
// painted in software while OpenGL comes up (loading Mesa's driver and LLVM for SDL's
// window with OpenGL takes longer than the whole first frame). SDL then takes the same
// window over (SDL_CreateWindowFrom) and its OpenGL renderer draws every later frame in
// it: no second window, and the first picture stays until GL draws the same one.
// Only where the game is built with Xlib; open() says null everywhere else.
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Window;

namespace mnau::platform {

class FirstWindow {
 public:
  // Whether SDL would use X11 here (a display is set and no other video driver is asked
  // for): only then is a window of our own the one SDL would have made. MNAU_FIRST_WINDOW=0
  // in the environment leaves every window to SDL.
  static bool available();
  // Maps a window of about width x height (fitted into the primary monitor's usable
  // area as the SDL path fits it, centred) titled `title`. Null when there is no X
  // display or the server refuses.
  static std::unique_ptr<FirstWindow> open(int width, int height, const std::string& title);
  ~FirstWindow();  // destroys the window (SDL never destroys a window it did not make)
  FirstWindow(const FirstWindow&) = delete;
  FirstWindow& operator=(const FirstWindow&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // The window's handle for SDL_CreateWindowFrom.
  void* native() const;
  // The window's pixels in the server's own format, window-sized: what is drawn here
  // goes to the window at show(). Shared with the server where it allows it, so a
  // frame is shown without being copied through the socket.
  SDL_Surface* frame() const { return frame_; }
  bool show();
  // The frame's memory goes back once nothing draws into it any more.
  void release_frame();
  // SDL now owns the window's events: they are selected on SDL's connection (SDL selects
  // them only on windows it made), with the window's current size read back.
  bool hand_over(SDL_Window* sdl_window);
  // True once the window manager asked to close the window: that message goes to the
  // window's maker, this connection, not SDL's.
  bool close_requested();

 private:
  FirstWindow() = default;
  struct X;
  std::unique_ptr<X> x_;
  int width_ = 0, height_ = 0;
  SDL_Surface* frame_ = nullptr;
};

}  // namespace mnau::platform
