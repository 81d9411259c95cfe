#pragma once
// Input: the primary pointer (touch and mouse are one) and a few keys, read from SDL
// events only. The window host and the headless host feed the same event path; tests
// and autoplay inject events with the functions at the end.
#include <functional>
#include <vector>

#include "platform/engine/math.h"

union SDL_Event;

namespace mnau::platform {

enum class Key { escape, p, space, f11, count };

class Input {
 public:
  // Pointer, in screen pixels with the origin at the top left.
  bool pointer_went_down() const { return went_down_; }
  bool pointer_is_down() const { return is_down_; }
  bool pointer_went_up() const { return went_up_; }
  Vec2 pointer_position() const { return position_; }
  bool pointer_moved() const { return moved_; }

  bool key_went_down(Key k) const { return keys_down_[static_cast<int>(k)]; }
  bool key_is_down(Key k) const { return keys_held_[static_cast<int>(k)]; }

  bool quit_requested() const { return quit_requested_; }
  void clear_quit_request() { quit_requested_ = false; }

  // Size of the screen in pixels; the hosts keep it current.
  Vec2 screen_size() const { return screen_size_; }
  void set_screen_size(Vec2 size) { screen_size_ = size; }
  // Window coordinates times this give pixels (high-DPI windows).
  void set_pixel_scale(float s) { pixel_scale_ = s; }

  // Reads every pending SDL event; called once at the start of a frame.
  void poll();
  // Every SDL event is also passed to these (window resize, text input...).
  using Listener = std::function<void(const SDL_Event&)>;
  int add_listener(Listener l);
  void remove_listener(int id);

  void handle(const SDL_Event& e);

 private:
  void begin_frame();
  void press(Vec2 p);
  void move(Vec2 p);
  void release(Vec2 p);

  bool went_down_ = false, is_down_ = false, went_up_ = false, moved_ = false;
  Vec2 position_{};
  long long touch_finger_ = -1;
  bool keys_down_[static_cast<int>(Key::count)] = {};
  bool keys_held_[static_cast<int>(Key::count)] = {};
  bool quit_requested_ = false;
  Vec2 screen_size_{1920, 1080};
  float pixel_scale_ = 1;
  std::vector<std::pair<int, Listener>> listeners_;
  int next_listener_ = 1;
};

// Pushes events into SDL's queue, to be read by the next frame's poll.
// Positions are screen pixels.
namespace inject {
void pointer_down(Vec2 screen);
void pointer_move(Vec2 screen);
void pointer_up(Vec2 screen);
void key_down(Key k);
void key_up(Key k);
void quit();
}  // namespace inject

}  // namespace mnau::platform
