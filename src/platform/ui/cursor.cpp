/*
 * Switches the mouse cursor through SDL from one process-wide state, which holds the chosen shape,
 * the system cursors made so far and a single picture cursor. Setting a shape reuses a stored
 * cursor; setting a picture loads the file first and ends at the hand if that fails. Calls made
 * without video record the shape and create nothing in SDL.
 */
#include "platform/ui/cursor.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <map>

#include "platform/engine/log.h"

namespace mnau::platform::cursor {
namespace {

struct State {
  CursorShape shape = CursorShape::arrow;
  std::map<int, SDL_Cursor*> system;
  SDL_Cursor* picture = nullptr;
  std::string picture_key;
};
State& state() {
  static State s;
  return s;
}

bool video() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

SDL_Cursor* system_cursor(SDL_SystemCursor id) {
  State& s = state();
  auto it = s.system.find(id);
  if (it != s.system.end()) return it->second;
  SDL_Cursor* c = SDL_CreateSystemCursor(id);
  s.system[id] = c;
  return c;
}

}  // namespace

void set(CursorShape shape) {
  State& s = state();
  s.shape = shape;
  if (!video()) return;
  // With no picture loaded this falls through to the hand below, while the remembered shape stays
  // picture.
  if (shape == CursorShape::picture && s.picture) {
    SDL_SetCursor(s.picture);
    return;
  }
  SDL_SystemCursor id = shape == CursorShape::arrow ? SDL_SYSTEM_CURSOR_ARROW : SDL_SYSTEM_CURSOR_HAND;
  SDL_Cursor* c = system_cursor(id);
  if (c) SDL_SetCursor(c);
  // A cursor made before video was started again is no longer known to SDL.
  if (c && SDL_GetCursor() != c) {
    c = SDL_CreateSystemCursor(id);
    s.system[id] = c;
    if (c) SDL_SetCursor(c);
  }
}

void set_picture(const std::filesystem::path& file, Vec2 hot, int size) {
  State& s = state();
  std::string key = file.string() + "@" + std::to_string(size);
  if (!video()) {
    s.shape = CursorShape::picture;
    return;
  }
  // A failed load leaves the picture null, so the next call with the same key tries the file
  // again.
  if (key != s.picture_key || !s.picture) {
    if (s.picture) SDL_FreeCursor(s.picture);
    s.picture = nullptr;
    s.picture_key = key;
    SDL_Surface* surf = nullptr;
    if (SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb")) {
      // Both loaders leave the stream open (the 0 says so for the second), so it is closed once
      // below.
      surf = file.extension() == ".svg" ? IMG_LoadSizedSVG_RW(rw, size, size) : IMG_Load_RW(rw, 0);
      SDL_RWclose(rw);
    }
    if (surf) {
      s.picture = SDL_CreateColorCursor(surf, static_cast<int>(std::lround(hot.x)), static_cast<int>(std::lround(hot.y)));
      SDL_FreeSurface(surf);
    }
    if (!s.picture) log::warning("cannot make a cursor from " + file.string() + "; using the hand");
  }
  if (s.picture) {
    s.shape = CursorShape::picture;
    SDL_SetCursor(s.picture);
  } else {
    set(CursorShape::hand);
  }
}

CursorShape current() { return state().shape; }

void release_all() {
  State& s = state();
  // With video already down the handles are only forgotten, not passed to SDL.
  if (video()) {
    for (auto& [id, c] : s.system)
      if (c) SDL_FreeCursor(c);
    if (s.picture) SDL_FreeCursor(s.picture);
  }
  s.system.clear();
  s.picture = nullptr;
  s.picture_key.clear();
}

}  // namespace mnau::platform::cursor
