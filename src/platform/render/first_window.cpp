#include "platform/render/first_window.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef MNAU_HAVE_XLIB
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <system_error>
#include <vector>
#endif

namespace mnau::platform {

#ifdef MNAU_HAVE_XLIB

struct FirstWindow::X {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  Colormap colormap = 0;
  int depth = 0;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;  // the visual's pixels as SDL names them
  GC gc = nullptr;
  Atom protocols = 0, delete_window = 0, ping = 0;
  bool close = false;
  XImage* image = nullptr;  // over the frame's pixels
  XShmSegmentInfo shm{};
  bool shared = false;
  std::vector<Uint32> pixels;  // when the server shares no memory
  void release_image() {
    if (image) {
      image->data = nullptr;  // the segment or `pixels` own them
      XDestroyImage(image);
      image = nullptr;
    }
    if (shared) {
      XShmDetach(display, &shm);
      XSync(display, False);
      shared = false;
    }
    if (shm.shmaddr) shmdt(shm.shmaddr);
    shm = {};
    pixels = {};
  }
  ~X() {
    if (!display) return;
    release_image();
    if (gc) XFreeGC(display, gc);
    if (window) XDestroyWindow(display, window);
    if (colormap) XFreeColormap(display, colormap);
    XCloseDisplay(display);
  }
};

namespace {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

Box intersect(Box a, Box b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The monitor SDL calls display 0: the primary output, else the first lit one, else
// the whole screen.
Box primary_monitor(Display* d, Window root) {
  Box screen{0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
  int event_base = 0, error_base = 0;
  if (!XRRQueryExtension(d, &event_base, &error_base)) return screen;
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, root);
  if (!res) return screen;
  Box found{};
  auto crtc_of = [&](RROutput out) {
    XRROutputInfo* info = XRRGetOutputInfo(d, res, out);
    if (!info) return false;
    bool lit = info->connection == RR_Connected && info->crtc != 0;
    if (lit) {
      if (XRRCrtcInfo* c = XRRGetCrtcInfo(d, res, info->crtc)) {
        found = {c->x, c->y, static_cast<int>(c->width), static_cast<int>(c->height)};
        lit = found.w > 0 && found.h > 0;
        XRRFreeCrtcInfo(c);
      } else {
        lit = false;
      }
    }
    XRRFreeOutputInfo(info);
    return lit;
  };
  bool ok = false;
  if (RROutput primary = XRRGetOutputPrimary(d, root)) ok = crtc_of(primary);
  for (int i = 0; !ok && i < res->noutput; ++i) ok = crtc_of(res->outputs[i]);
  XRRFreeScreenResources(res);
  return ok ? found : screen;
}

// The window manager's work area of the current desktop (the screen without panels).
Box work_area(Display* d, Window root, Box fallback) {
  auto longs = [&](const char* name, long* out, long count) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    Atom atom = XInternAtom(d, name, True);
    bool ok = atom != None &&
              XGetWindowProperty(d, root, atom, 0, LONG_MAX / 4, False, XA_CARDINAL, &type, &format, &items, &left,
                                 &data) == Success &&
              data && format == 32 && static_cast<long>(items) >= count;
    if (ok) std::memcpy(out, data, sizeof(long) * static_cast<size_t>(count));
    if (data) XFree(data);
    return ok;
  };
  long desktop = 0;
  if (!longs("_NET_CURRENT_DESKTOP", &desktop, 1)) desktop = 0;
  long area[4 * 32];
  if (desktop < 0 || desktop >= 32 || !longs("_NET_WORKAREA", area, 4 * (desktop + 1))) return fallback;
  const long* a = area + 4 * desktop;
  return {static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]), static_cast<int>(a[3])};
}

Uint32 format_of(const XVisualInfo& v) {
  if (v.c_class != TrueColor || (v.depth != 24 && v.depth != 32)) return SDL_PIXELFORMAT_UNKNOWN;
  return SDL_MasksToPixelFormatEnum(32, static_cast<Uint32>(v.red_mask), static_cast<Uint32>(v.green_mask),
                                    static_cast<Uint32>(v.blue_mask), 0);
}

std::string program_name() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("mnau") : exe.filename().string();
}

// The properties SDL gives the windows it makes, so the desktop treats this one alike.
void describe(Display* d, Window w, const std::string& title, int x, int y, int width, int height) {
  XSizeHints* size = XAllocSizeHints();
  size->flags = USPosition | USSize;
  size->x = x, size->y = y, size->width = width, size->height = height;
  XWMHints* wm = XAllocWMHints();
  wm->flags = InputHint | StateHint;
  wm->input = True;
  wm->initial_state = NormalState;
  XClassHint* cls = XAllocClassHint();
  std::string name = program_name();
  cls->res_name = name.data();
  cls->res_class = name.data();
  XTextProperty text{};
  char* title_c = const_cast<char*>(title.c_str());
  Xutf8TextListToTextProperty(d, &title_c, 1, XUTF8StringStyle, &text);
  XSetWMProperties(d, w, &text, &text, nullptr, 0, size, wm, cls);
  if (text.value) XFree(text.value);
  XFree(size);
  XFree(wm);
  XFree(cls);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  long pid = getpid();
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  Atom normal = XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", False);
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&normal), 1);
}

// Waits until the window can be painted (the server or window manager exposed it), at
// most a short while: a frame painted before is lost, one late is merely late.
void wait_exposed(Display* d, Window w) {
  using clock = std::chrono::steady_clock;
  const auto end = clock::now() + std::chrono::milliseconds(200);
  XEvent e;
  for (;;) {
    while (XPending(d)) {
      XNextEvent(d, &e);
      if (e.type == Expose && e.xexpose.window == w) return;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
    if (left <= 0) return;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
}

// The frame's pixels: a shared memory segment the server reads (MIT-SHM on a local
// server), else our own memory sent with XPutImage.
bool make_image(Display* d, Visual* visual, int depth, int w, int h, XImage*& image, XShmSegmentInfo& shm,
                bool& shared, std::vector<Uint32>& pixels) {
  if (XShmQueryExtension(d)) {
    image = XShmCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm, static_cast<unsigned>(w),
                            static_cast<unsigned>(h));
    if (image && image->bits_per_pixel == 32) {
      shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h), IPC_CREAT | 0600);
      if (shm.shmid >= 0) {
        void* at = shmat(shm.shmid, nullptr, 0);
        shm.shmaddr = at == reinterpret_cast<void*>(-1) ? nullptr : static_cast<char*>(at);
        shm.readOnly = False;
        // A server on another machine cannot attach: the error comes back at the sync.
        XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        shared = shm.shmaddr && XShmAttach(d, &shm);
        XSync(d, False);
        XSetErrorHandler(before);
        shmctl(shm.shmid, IPC_RMID, nullptr);  // gone with the last detach, even after a crash
        if (shared) {
          image->data = shm.shmaddr;
          return true;
        }
      }
      if (shm.shmaddr) shmdt(shm.shmaddr);
      shm = {};
    }
    if (image) XDestroyImage(image);
    image = nullptr;
  }
  pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  image = XCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                       static_cast<unsigned>(w), static_cast<unsigned>(h), 32, w * 4);
  return image != nullptr;
}

}  // namespace

bool FirstWindow::available() {
  // MNAU_FIRST_WINDOW=0: SDL makes the window, as on every other platform.
  const char* wanted = std::getenv("MNAU_FIRST_WINDOW");
  if (wanted && std::strcmp(wanted, "0") == 0) return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const char* display = std::getenv("DISPLAY");
  return display && *display && (!driver || !*driver || std::strcmp(driver, "x11") == 0);
}

std::unique_ptr<FirstWindow> FirstWindow::open(int width, int height, const std::string& title) {
  if (!available()) return nullptr;
  std::unique_ptr<FirstWindow> fw(new FirstWindow());
  fw->x_ = std::make_unique<X>();
  X& x = *fw->x_;
  x.display = XOpenDisplay(nullptr);
  if (!x.display) return nullptr;
  Display* d = x.display;
  const int screen = DefaultScreen(d);
  const Window root = RootWindow(d, screen);
  XVisualInfo want{};
  want.visualid = XVisualIDFromVisual(DefaultVisual(d, screen));
  int n = 0;
  XVisualInfo* info = XGetVisualInfo(d, VisualIDMask, &want, &n);
  if (!info || n < 1) return nullptr;
  // The screen's own visual: GLX offers it on every server we met, and SDL's OpenGL
  // context takes the visual of the window it is given.
  x.visual = info->visual;
  x.depth = info->depth;
  x.format = format_of(*info);
  XFree(info);
  if (x.format == SDL_PIXELFORMAT_UNKNOWN) return nullptr;

  Box monitor = primary_monitor(d, root);
  Box usable = intersect(monitor, work_area(d, root, monitor));
  if (usable.w <= 0 || usable.h <= 0) usable = monitor;
  // As the SDL path fits it: the asked aspect, inside the desktop with a margin.
  float fit = std::min({1.0f, 0.9f * usable.w / width, 0.9f * usable.h / height});
  fw->width_ = std::max(1, static_cast<int>(width * fit));
  fw->height_ = std::max(1, static_cast<int>(height * fit));
  const int wx = monitor.x + (monitor.w - fw->width_) / 2, wy = monitor.y + (monitor.h - fw->height_) / 2;

  XSetWindowAttributes attrs{};
  x.colormap = XCreateColormap(d, root, x.visual, AllocNone);
  attrs.colormap = x.colormap;
  attrs.background_pixmap = None;  // no blank fill before the first frame
  attrs.border_pixel = 0;
  attrs.event_mask = ExposureMask | StructureNotifyMask;
  x.window = XCreateWindow(d, root, wx, wy, static_cast<unsigned>(fw->width_), static_cast<unsigned>(fw->height_), 0,
                           x.depth, InputOutput, x.visual, CWColormap | CWBackPixmap | CWBorderPixel | CWEventMask,
                           &attrs);
  if (!x.window) return nullptr;
  describe(d, x.window, title, wx, wy, fw->width_, fw->height_);
  x.protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  x.delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
  x.ping = XInternAtom(d, "_NET_WM_PING", False);
  Atom protocols[] = {x.delete_window, x.ping};
  XSetWMProtocols(d, x.window, protocols, 2);
  x.gc = XCreateGC(d, x.window, 0, nullptr);
  if (!make_image(d, x.visual, x.depth, fw->width_, fw->height_, x.image, x.shm, x.shared, x.pixels)) return nullptr;
  fw->frame_ = SDL_CreateRGBSurfaceWithFormatFrom(x.image->data, fw->width_, fw->height_, 32, x.image->bytes_per_line,
                                                  x.format);
  if (!fw->frame_) return nullptr;
  XMapWindow(d, x.window);
  wait_exposed(d, x.window);
  return fw;
}

FirstWindow::~FirstWindow() {
  if (frame_) SDL_FreeSurface(frame_);
}

void* FirstWindow::native() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(x_->window)); }

void FirstWindow::release_frame() {
  if (frame_) SDL_FreeSurface(frame_);
  frame_ = nullptr;
  x_->release_image();
}

bool FirstWindow::show() {
  X& x = *x_;
  if (!frame_) return false;
  const auto w = static_cast<unsigned>(width_), h = static_cast<unsigned>(height_);
  if (x.shared)
    XShmPutImage(x.display, x.window, x.gc, x.image, 0, 0, 0, 0, w, h, False);
  else
    XPutImage(x.display, x.window, x.gc, x.image, 0, 0, 0, 0, w, h);
  // The pixels are drawn into again only once the server has them.
  XSync(x.display, False);
  return true;
}

bool FirstWindow::hand_over(SDL_Window* sdl_window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(sdl_window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
  X& x = *x_;
  // The mask SDL selects on the windows it makes. Touch screens reach the game as the
  // pointer the server makes of them.
  XSelectInput(wm.info.x11.display, x.window,
               FocusChangeMask | EnterWindowMask | LeaveWindowMask | ExposureMask | ButtonPressMask |
                   ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask | PropertyChangeMask |
                   StructureNotifyMask | KeymapStateMask);
  XFlush(wm.info.x11.display);
  // This connection keeps only what goes to the window's maker (the close request).
  XSelectInput(x.display, x.window, NoEventMask);
  XFlush(x.display);
  return true;
}

bool FirstWindow::close_requested() {
  X& x = *x_;
  while (XPending(x.display)) {
    XEvent e;
    XNextEvent(x.display, &e);
    if (e.type != ClientMessage || e.xclient.message_type != x.protocols || e.xclient.format != 32) continue;
    const Atom what = static_cast<Atom>(e.xclient.data.l[0]);
    if (what == x.delete_window) {
      x.close = true;
    } else if (what == x.ping) {
      // Answered, or the window manager calls the game frozen.
      const Window root = RootWindow(x.display, DefaultScreen(x.display));
      e.xclient.window = root;
      XSendEvent(x.display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
      XFlush(x.display);
    }
  }
  return x.close;
}

#else  // no Xlib: the SDL path everywhere

struct FirstWindow::X {};
bool FirstWindow::available() { return false; }
std::unique_ptr<FirstWindow> FirstWindow::open(int, int, const std::string&) { return nullptr; }
FirstWindow::~FirstWindow() = default;
void* FirstWindow::native() const { return nullptr; }
bool FirstWindow::show() { return false; }
void FirstWindow::release_frame() {}
bool FirstWindow::hand_over(SDL_Window*) { return false; }
bool FirstWindow::close_requested() { return false; }

#endif

}  // namespace mnau::platform
