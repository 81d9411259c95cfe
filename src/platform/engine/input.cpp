/*
 * Turns SDL events into pointer and key state for the current frame, and can also synthesize such
 * events. poll first clears the one-frame flags, then drains SDL's queue through handle, which
 * updates the state and afterwards passes the event to the listeners. The went-down, went-up and
 * moved flags last until the next poll, while the held state and the position carry over between
 * frames. Injected events enter SDL's own queue, so they take the same path as real input.
 */
#include "platform/engine/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace mnau::platform {

namespace {
SDL_Keycode keycode(Key k) {
  switch (k) {
    case Key::escape: return SDLK_ESCAPE;
    case Key::p: return SDLK_p;
    case Key::space: return SDLK_SPACE;
    case Key::f11: return SDLK_F11;
    default: return SDLK_UNKNOWN;
  }
}
// Searches through keycode, so the mapping is written only once; -1 means the key is not tracked
// and handle ignores it.
int key_index(SDL_Keycode code) {
  for (int i = 0; i < static_cast<int>(Key::count); ++i)
    if (keycode(static_cast<Key>(i)) == code) return i;
  return -1;
}
}  // namespace

// The held flags stay: a key or pointer kept down sends no new press that could set them again.
void Input::begin_frame() {
  went_down_ = went_up_ = moved_ = false;
  std::fill(std::begin(keys_down_), std::end(keys_down_), false);
}

void Input::poll() {
  begin_frame();
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

int Input::add_listener(Listener l) {
  listeners_.emplace_back(next_listener_, std::move(l));
  return next_listener_++;
}
void Input::remove_listener(int id) {
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void Input::press(Vec2 p) {
  position_ = p;
  // Only the change from up to down counts as going down. If press and release arrive in one
  // frame, both edge flags are set while is_down_ is already false.
  if (!is_down_) went_down_ = true;
  is_down_ = true;
}
void Input::move(Vec2 p) {
  if (p.x != position_.x || p.y != position_.y) moved_ = true;
  position_ = p;
}
void Input::release(Vec2 p) {
  position_ = p;
  // A release with no press before it updates the position but reports no edge.
  if (is_down_) went_up_ = true;
  is_down_ = false;
}

void Input::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: quit_requested_ = true; break;
    case SDL_MOUSEBUTTONDOWN:
      // Touches also arrive as synthetic mouse events; the finger events carry them.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        press({e.button.x * pixel_scale_, e.button.y * pixel_scale_});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        release({e.button.x * pixel_scale_, e.button.y * pixel_scale_});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) move({e.motion.x * pixel_scale_, e.motion.y * pixel_scale_});
      break;
    case SDL_FINGERDOWN:
      // The first finger to land becomes the pointer; others are ignored until it lifts. SDL gives
      // finger positions as fractions of the window, so x = 0.5 on a 1920-pixel-wide screen
      // becomes 960.
      if (touch_finger_ < 0) {
        touch_finger_ = static_cast<long long>(e.tfinger.fingerId);
        press({e.tfinger.x * screen_size_.x, e.tfinger.y * screen_size_.y});
      }
      break;
    case SDL_FINGERMOTION:
      if (static_cast<long long>(e.tfinger.fingerId) == touch_finger_)
        move({e.tfinger.x * screen_size_.x, e.tfinger.y * screen_size_.y});
      break;
    case SDL_FINGERUP:
      if (static_cast<long long>(e.tfinger.fingerId) == touch_finger_) {
        touch_finger_ = -1;
        release({e.tfinger.x * screen_size_.x, e.tfinger.y * screen_size_.y});
      }
      break;
    case SDL_KEYDOWN:
      // Auto-repeat is dropped, so holding a key sets keys_down_ in a single frame only.
      if (!e.key.repeat)
        if (int i = key_index(e.key.keysym.sym); i >= 0) {
          keys_down_[i] = true;
          keys_held_[i] = true;
        }
      break;
    case SDL_KEYUP:
      if (int i = key_index(e.key.keysym.sym); i >= 0) keys_held_[i] = false;
      break;
    default: break;
  }
  // Listeners run after the state is updated and also get events ignored above, such as key
  // repeats and second fingers.
  for (auto& [id, l] : listeners_) l(e);
}

namespace inject {
namespace {
void push_mouse(Uint32 type, Vec2 p) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = static_cast<Sint32>(std::lround(p.x));
    e.motion.y = static_cast<Sint32>(std::lround(p.y));
    // Any id other than SDL_TOUCH_MOUSEID will do; handle would drop the event as a touch
    // duplicate otherwise.
    e.motion.which = 0;
  } else {
    e.button.x = static_cast<Sint32>(std::lround(p.x));
    e.button.y = static_cast<Sint32>(std::lround(p.y));
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
  }
  SDL_PushEvent(&e);
}
void push_key(Uint32 type, Key k) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = keycode(k);
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}
}  // namespace
void pointer_down(Vec2 p) {
  // The motion goes first because press changes the position without setting moved_; only move
  // reports the jump.
  push_mouse(SDL_MOUSEMOTION, p);
  push_mouse(SDL_MOUSEBUTTONDOWN, p);
}
void pointer_move(Vec2 p) { push_mouse(SDL_MOUSEMOTION, p); }
void pointer_up(Vec2 p) {
  push_mouse(SDL_MOUSEMOTION, p);
  push_mouse(SDL_MOUSEBUTTONUP, p);
}
void key_down(Key k) { push_key(SDL_KEYDOWN, k); }
void key_up(Key k) { push_key(SDL_KEYUP, k); }
void quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}
}  // namespace inject

}  // namespace mnau::platform
