/*
 * Copies one rectangle of the window's back buffer to an X11 window through a GLX extension. The
 * factory tests its conditions in turn and gives back null at the first that fails, so an existing
 * object holds a non-null function pointer that show() calls unchecked.
 */
#include "platform/render/box_present.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <string_view>

namespace mnau::platform {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// Mesa's rasterisers that run on the processor.
bool software_gl() {
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get ? get(kGlRenderer) : nullptr;
  if (!name) return false;
  std::string_view r(reinterpret_cast<const char*>(name));
  return r.find("llvmpipe") != r.npos || r.find("softpipe") != r.npos || r.find("swrast") != r.npos;
}

// Matches whole names in a space-separated list. Looking for "GLX_a" in "GLX_ab GLX_a" rejects the
// hit at 0, which a 'b' follows, and accepts the one at 7.
bool has_extension(std::string_view list, std::string_view name) {
  for (size_t at = list.find(name); at != list.npos; at = list.find(name, at + 1)) {
    bool starts = at == 0 || list[at - 1] == ' ';
    size_t end = at + name.size();
    if (starts && (end == list.size() || list[end] == ' ')) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<BoxPresent> BoxPresent::create(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  // The context test comes before software_gl(), whose glGetString call needs a current context.
  if (!window || !SDL_GL_GetCurrentContext() || !software_gl()) return nullptr;
  SDL_SysWMinfo info;
  // SDL reads the version from the struct, so it must be set before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  using QueryExtensions = const char* (*)(Display*, int);
  auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  const char* list = query ? query(info.info.x11.display, DefaultScreen(info.info.x11.display)) : nullptr;
  if (!list || !has_extension(list, "GLX_MESA_copy_sub_buffer")) return nullptr;
  std::unique_ptr<BoxPresent> p(new BoxPresent());
  p->copy_ = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  if (!p->copy_) return nullptr;
  p->display_ = info.info.x11.display;
  p->drawable_ = info.info.x11.window;  // SDL draws OpenGL straight into the X window
  return p;
#else
  (void)window;
  return nullptr;
#endif
}

BoxPresent::~BoxPresent() = default;

// With a window 600 high, y 10 and h 20 give row 570.
void BoxPresent::show(int x, int y, int w, int h, int window_height) const {
  // OpenGL counts rows from the bottom.
  copy_(display_, drawable_, x, window_height - (y + h), w, h);
}

}  // namespace mnau::platform
