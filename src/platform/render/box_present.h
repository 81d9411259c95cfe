#pragma once
// Shows one box of the window's back buffer instead of swapping the whole frame, where
// that is cheaper: on a software OpenGL rasteriser under X11 (Mesa's llvmpipe) every
// swap copies the whole frame to the X server, so a frame that changed a cat's mouth
// would cost as much as a fresh screen. Elsewhere (a GPU, Wayland, no GLX extension)
// it is unavailable and the host swaps as usual.
#include <memory>

struct SDL_Window;

namespace mnau::platform {

class BoxPresent {
 public:
  // Null unless the window's current OpenGL context renders in software on X11 and the
  // GLX_MESA_copy_sub_buffer extension is there. Call with the renderer's context current.
  static std::unique_ptr<BoxPresent> create(SDL_Window* window);
  ~BoxPresent();

  // Copies the box (window pixels, origin top left) of the back buffer to the window.
  // The back buffer keeps its content, as it is never swapped.
  void show(int x, int y, int w, int h, int window_height) const;

 private:
  BoxPresent() = default;
  using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int w, int h);
  CopySubBuffer copy_ = nullptr;
  void* display_ = nullptr;
  unsigned long drawable_ = 0;
};

}  // namespace mnau::platform
