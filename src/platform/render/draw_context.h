#pragma once
// The small drawing vocabulary every pass uses: filled rectangles and quads, textured
// rectangles and quads, and triangle lists with vertex colours. Positions are screen
// pixels (origin top left, y down) unless a function says otherwise.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/texture.h"

struct SDL_Renderer;
struct SDL_Rect;

namespace mnau::platform {

class TextureCache;

struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
  constexpr bool operator==(const RectF&) const = default;
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

// Same layout as SDL_Vertex, so triangle lists go to SDL without copying.
struct Vertex {
  Vec2 position;
  uint8_t r = 255, g = 255, b = 255, a = 255;
  Vec2 uv;
  Vertex() = default;
  Vertex(Vec2 p, Color c, Vec2 uv_ = {}) : position(p), uv(uv_) { set_color(c); }
  void set_color(Color c) {
    r = to_byte(c.r);
    g = to_byte(c.g);
    b = to_byte(c.b);
    a = to_byte(c.a);
  }
  static uint8_t to_byte(float v) { return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f); }
};

// How the space of the nodes being drawn maps to the screen. The world pass uses the
// main camera's; an interface pass sets its canvas's before drawing renderers under it.
struct View {
  Affine2 to_screen;            // node world space -> screen pixels
  float pixels_per_unit = 100;  // screen pixels per world unit (for rasterising art)
};

class DrawContext {
 public:
  DrawContext(SDL_Renderer* renderer, TextureCache& textures);
  // Draws with another renderer and its cache from now on (the host replaced its
  // renderer); what was prepared for the old one is dropped.
  void rebind(SDL_Renderer* renderer, TextureCache& textures);

  SDL_Renderer* sdl() const { return renderer_; }
  TextureCache& textures() const { return *textures_; }
  // SDL's software renderer: scaled and turned copies are slow there, so they are
  // prepared once and cached, and strips marked plain are drawn without their texture.
  bool software() const { return software_; }
  Vec2 screen_size() const;

  const View& view() const { return view_; }
  void set_view(const View& v) { view_ = v; }

  void clear(Color c);
  void fill_rect(const RectF& screen, Color c);
  // Corners in order (any winding), screen pixels.
  void fill_quad(const std::array<Vec2, 4>& corners, Color c);
  // The part `uv` (0..1, origin top left) of the texture into `dst`, turned by angle_deg
  // (clockwise on screen) about the rectangle's centre, tinted by `tint`.
  void draw_texture(const Texture& t, const RectF& uv, const RectF& dst, float angle_deg = 0, Color tint = {},
                    bool flip_x = false, bool flip_y = false);
  // The part `uv` of the texture mapped onto a quad: corners are the images of the
  // uv rectangle's top left, top right, bottom right and bottom left.
  void draw_texture_quad(const Texture& t, const RectF& uv, const std::array<Vec2, 4>& corners,
                         Color tint = {});
  // Triangle list; texture may be null for plain vertex colours. indices may be empty
  // (then every three vertices make a triangle).
  void draw_geometry(const Texture* t, std::span<const Vertex> vertices, std::span<const int> indices = {});
  // Thick polyline of constant width in pixels, plain colour.
  void draw_polyline(std::span<const Vec2> points, float width, Color c, bool closed = false);

  // Clip rectangles nest: each push intersects with the current one.
  void push_clip(const RectF& screen);
  void pop_clip();

  // Forgets clips left over from the last frame (the Renderer calls it).
  void begin_frame();
  // Once per frame: ages the software renderer's cache of turned pictures.
  void next_frame();

  // Dry run: every drawing call only folds what it would draw into frame_hash() and
  // draws nothing. Positions count to an eighth of a pixel, so a frame that hashes as
  // the last one shown looks the same. Switching it on starts a new hash.
  void set_dry_run(bool on);
  bool dry_run() const { return dry_; }
  uint64_t frame_hash() const { return hash_; }
  // What the dry run went through: each call's own hash and the screen box it may
  // touch, in order, so two frames can be compared call by call.
  struct Record {
    uint64_t hash;
    RectF bounds;
  };
  const std::vector<Record>& records() const { return records_; }

  // Confines everything drawn (clears included) to this box until reset with nullptr:
  // a frame that changed only there is drawn only there.
  void set_frame_clip(const RectF* box);

  // Outside a dry run, sends only the calls numbered [first, end) in the order the dry
  // run records them (clips still change), so a frame's unchanged start can come from a
  // picture of it; the numbering starts again here. calls_seen() counts them all.
  void set_call_window(size_t first, size_t end = SIZE_MAX);
  size_t calls_seen() const { return call_index_; }

  // Draw calls issued since the last reset (benchmarks and tests).
  uint64_t draw_calls() const { return draw_calls_; }
  void reset_counters() { draw_calls_ = 0; }

 private:
  // A clip change as a call of the frame (the dry run records it); set_sdl_clip only
  // hands the current clip to SDL.
  void apply_clip();
  void set_sdl_clip();
  // Numbers the next call of the frame: whether it is sent.
  bool take_call() {
    size_t i = call_index_++;
    return i >= call_first_ && i < call_end_;
  }
  void fill_rect_now(const RectF& r, Color c);
  static RectF intersect(const RectF& a, const RectF& b);
  // The box (screen pixels) lies wholly outside the output.
  bool off_screen(float x0, float y0, float x1, float y1) const;
  // The box lies wholly outside the frame clip of a frame drawn box by box.
  bool outside_frame_clip(float x0, float y0, float x1, float y1) const;
  void mix(uint64_t v) { hash_ = (hash_ ^ v) * 0x100000001b3ull; }
  void mix(float v, float units) { mix(static_cast<uint64_t>(static_cast<int64_t>(std::lround(v * units)))); }
  void mix(const Vertex& v);
  // Starts and ends a call's record in a dry run.
  void begin_record() { call_start_ = hash_, hash_ = 0xcbf29ce484222325ull; }
  void end_record(const RectF& bounds);
  // Software renderer: the texture part scaled, turned, flipped and tinted once (colour
  // modulation is the slowest blit there), then plain copies.
  const Texture* turned(const Texture& t, const SDL_Rect& src, int w, int h, float angle_deg, int flip,
                        Color tint);

  struct TurnedKey {
    uint64_t texture;
    int sx, sy, sw, sh, w, h, angle, flip;
    uint32_t tint;
    bool operator==(const TurnedKey&) const = default;
  };
  struct TurnedKeyHash {
    size_t operator()(const TurnedKey& k) const;
  };
  struct Turned {
    TexturePtr texture;
    uint64_t last_used = 0;
  };
  std::unordered_map<TurnedKey, Turned, TurnedKeyHash> turned_;
  uint64_t frame_ = 0;
  bool software_ = false;
  SDL_Renderer* renderer_;
  TextureCache* textures_;
  View view_;
  std::vector<RectF> clips_;
  std::vector<Vertex> scratch_;
  std::vector<int> scratch_indices_;
  std::vector<Vertex> clamped_;
  bool geometry_error_reported_ = false;
  uint64_t draw_calls_ = 0;
  bool dry_ = false;
  uint64_t hash_ = 0;
  uint64_t call_start_ = 0;
  std::vector<Record> records_;
  bool frame_clipped_ = false;
  RectF frame_clip_;
  size_t call_index_ = 0, call_first_ = 0, call_end_ = SIZE_MAX;
};

}  // namespace mnau::platform
