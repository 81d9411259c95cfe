/*
 * Turns rectangles, quads, triangle lists and polylines into SDL renderer calls, or in a dry run
 * into hashes and bounds. Quads and polylines end in draw_geometry(); the other shapes have their
 * own SDL calls. A call that cannot show may return at once; otherwise it either records itself or
 * takes a number and is sent if the call window and frame clip allow. Both kinds of pass must skip
 * the same calls before that point, or numbers and records no longer match. Clips form a stack
 * whose top, cut to the frame clip, is what SDL gets.
 */
#include "platform/render/draw_context.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/engine/log.h"

namespace mnau::platform {

// draw_geometry() casts Vertex arrays to SDL_Vertex, so a difference in layout has to stop the
// build.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, position) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, uv) == offsetof(SDL_Vertex, tex_coord));

namespace {
// SDL keeps these values on the texture, so each draw sets its own; otherwise the tint of an
// earlier draw would carry over.
void set_tint(SDL_Texture* t, Color c) {
  SDL_SetTextureColorMod(t, Vertex::to_byte(c.r), Vertex::to_byte(c.g), Vertex::to_byte(c.b));
  SDL_SetTextureAlphaMod(t, Vertex::to_byte(c.a));
}
}  // namespace

namespace {
constexpr float kTurnStep = 0.5f;  // degrees between cached turns
constexpr uint64_t kTurnedKeepFrames = 120;
constexpr size_t kTurnedMax = 1024;
}  // namespace

DrawContext::DrawContext(SDL_Renderer* renderer, TextureCache& textures) { rebind(renderer, textures); }

void DrawContext::rebind(SDL_Renderer* renderer, TextureCache& textures) {
  renderer_ = renderer;
  textures_ = &textures;
  SDL_RendererInfo info;
  // If the renderer's info cannot be read, the flag stays false and textures are drawn directly.
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // The cached pictures are textures of the old renderer and cannot be drawn with another.
  turned_.clear();
}

// Folds in every field of the key. A collision costs only time, as the map still compares whole
// keys.
size_t DrawContext::TurnedKeyHash::operator()(const TurnedKey& k) const {
  uint64_t h = k.texture * 0x9E3779B97F4A7C15ull;
  for (int v : {k.sx, k.sy, k.sw, k.sh, k.w, k.h, k.angle, k.flip, static_cast<int>(k.tint)})
    h = (h ^ static_cast<uint64_t>(static_cast<uint32_t>(v))) * 0x100000001B3ull;
  return static_cast<size_t>(h);
}

void DrawContext::next_frame() {
  ++frame_;
  if (turned_.empty()) return;
  // A picture last used in frame 10 survives frame 130 and goes in frame 131. last_used is copied
  // from frame_, which only grows, so the subtraction does not wrap.
  std::erase_if(turned_, [&](const auto& e) { return frame_ - e.second.last_used > kTurnedKeepFrames; });
}

namespace {
// Colours that round to the same four bytes share a cache entry and a hash. Opaque red gives
// 0xFF0000FF.
uint32_t pack(Color c) {
  return (uint32_t{Vertex::to_byte(c.r)} << 24) | (uint32_t{Vertex::to_byte(c.g)} << 16) |
         (uint32_t{Vertex::to_byte(c.b)} << 8) | uint32_t{Vertex::to_byte(c.a)};
}
}  // namespace

// Looks the prepared picture up by source part, size, turn, flip and tint, and renders it into a
// target texture on a miss. The cache owns the result, so use the pointer at once: a later miss,
// next_frame() or rebind() may free it. Null means no target could be made.
const Texture* DrawContext::turned(const Texture& t, const SDL_Rect& src, int w, int h, float angle_deg,
                                   int flip, Color tint) {
  int bucket = static_cast<int>(std::lround(angle_deg / kTurnStep));
  // Whole turns are dropped: 450 degrees is step 900, which becomes 180, or 90 degrees.
  bucket %= static_cast<int>(360 / kTurnStep);
  TurnedKey key{t.id(), src.x, src.y, src.w, src.h, w, h, bucket, flip, pack(tint)};
  auto it = turned_.find(key);
  if (it != turned_.end()) {
    it->second.last_used = frame_;
    return it->second.texture.get();
  }
  // Makes room before adding, so the cache holds at most kTurnedMax pictures; the least recently
  // used one goes.
  if (turned_.size() >= kTurnedMax) {
    auto oldest = std::min_element(turned_.begin(), turned_.end(), [](const auto& a, const auto& b) {
      return a.second.last_used < b.second.last_used;
    });
    turned_.erase(oldest);
  }
  double a = bucket * kTurnStep * kDeg2Rad;
  int bw = w, bh = h;
  if (bucket != 0) {
    // The bounding box of the turned rectangle plus two pixels for its soft edges. A 100x20
    // picture at 30 degrees needs 99x70.
    bw = static_cast<int>(std::ceil(std::fabs(w * std::cos(a)) + std::fabs(h * std::sin(a)))) + 2;
    bh = static_cast<int>(std::ceil(std::fabs(w * std::sin(a)) + std::fabs(h * std::cos(a)))) + 2;
  }
  TexturePtr out = textures_->create_target(bw, bh);
  if (!out) return nullptr;
  // The frame itself may be going into a target texture, so the current one is remembered and put
  // back below.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, out->sdl());
  SDL_RenderSetClipRect(renderer_, nullptr);  // the frame's clip is not this picture's
  // Straight copy of colour and alpha, tinted.
  SDL_SetTextureBlendMode(t.sdl(), SDL_BLENDMODE_NONE);
  set_tint(t.sdl(), tint);
  SDL_FRect d{(bw - w) * 0.5f, (bh - h) * 0.5f, static_cast<float>(w), static_cast<float>(h)};
  SDL_RenderCopyExF(renderer_, t.sdl(), &src, &d, bucket * kTurnStep, nullptr,
                    static_cast<SDL_RendererFlip>(flip));
  // Later direct draws of this texture rely on blending; left as it was for the copy, its
  // transparent parts would overwrite the screen.
  SDL_SetTextureBlendMode(t.sdl(), SDL_BLENDMODE_BLEND);
  SDL_SetRenderTarget(renderer_, previous);
  set_sdl_clip();  // a target switch resets the clip
  return (turned_[key] = Turned{std::move(out), frame_}).texture.get();
}

// Measures the current render target if there is one, so the off-screen tests follow it. A dry run
// and the real pass need the same size here, or they skip different calls.
Vec2 DrawContext::screen_size() const {
  int w = 0, h = 0;
  if (SDL_Texture* target = SDL_GetRenderTarget(renderer_))
    SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
  else
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

namespace {
// At this step 10.0 and 10.05 both hash as 80, while 10.1 hashes as 81.
constexpr float kPositionUnits = 8;   // hash positions to 1/8 pixel
constexpr float kUvUnits = 4096;
// begin_record() starts each call from this same value, so a call's own hash does not depend on
// the calls before it.
constexpr uint64_t kHashStart = 0xcbf29ce484222325ull;
uint64_t bits_of(Color c) { return pack(c); }
}  // namespace

bool DrawContext::off_screen(float x0, float y0, float x1, float y1) const {
  Vec2 s = screen_size();
  // Strict comparisons: a box that just touches the edge still counts as on screen.
  return x1 < 0 || y1 < 0 || x0 > s.x || y0 > s.y;
}

bool DrawContext::outside_frame_clip(float x0, float y0, float x1, float y1) const {
  // A frame drawn again box by box: a call wholly outside the box would be clipped
  // away pixel by pixel, so it is not sent at all (the margin covers rounding).
  constexpr float kMargin = 2;
  if (!frame_clipped_ || dry_) return false;
  const RectF& b = frame_clip_;
  return x1 < b.x - kMargin || y1 < b.y - kMargin || x0 > b.x + b.w + kMargin || y0 > b.y + b.h + kMargin;
}

// Switching it off leaves the hash and the records in place to be read afterwards.
void DrawContext::set_dry_run(bool on) {
  dry_ = on;
  if (on) {
    hash_ = kHashStart;
    records_.clear();
  }
}

void DrawContext::end_record(const RectF& bounds) {
  // hash_ holds only this call's hash at this point. The frame's hash, saved by begin_record(), is
  // put back and the call folded into it, so the order of calls counts too.
  uint64_t call = hash_;
  hash_ = call_start_;
  mix(call);
  // Nothing is drawn outside the clip (a bar's fill behind its mask).
  records_.push_back({call, clips_.empty() ? bounds : intersect(bounds, clips_.back())});
}

// The box is copied, so it need not outlive the call. It reaches SDL at once without taking a call
// number, as it is not part of the frame's recorded calls.
void DrawContext::set_frame_clip(const RectF* box) {
  frame_clipped_ = box != nullptr;
  if (box) frame_clip_ = *box;
  set_sdl_clip();
}

// begin_frame() makes a numbered clip call itself, so it must stand on the same side of this reset
// as it did of set_dry_run(true).
void DrawContext::set_call_window(size_t first, size_t end) {
  call_index_ = 0;
  call_first_ = first;
  call_end_ = end;
}

void DrawContext::mix(const Vertex& v) {
  mix(v.position.x, kPositionUnits);
  mix(v.position.y, kPositionUnits);
  mix(v.uv.x, kUvUnits);
  mix(v.uv.y, kUvUnits);
  mix((uint64_t(v.r) << 24) | (uint64_t(v.g) << 16) | (uint64_t(v.b) << 8) | v.a);
}

void DrawContext::clear(Color c) {
  if (dry_) {
    begin_record();
    // The first number mixed in tells the kinds of call apart (1 clear, 2 fill, 3 texture, 4
    // triangles, 5 clip), so equal values in different calls do not hash alike.
    mix(1), mix(bits_of(c));
    Vec2 s = screen_size();
    end_record({0, 0, s.x, s.y});
    return;
  }
  if (!take_call()) return;
  if (frame_clipped_) {
    // A clear ignores the clip: fill the box instead, replacing what is there.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    fill_rect_now(frame_clip_, {c.r, c.g, c.b, 1});
    // fill_rect_now() sets no blend mode, so without this later translucent fills would replace
    // what lies under them.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    ++draw_calls_;
    return;
  }
  SDL_SetRenderDrawColor(renderer_, Vertex::to_byte(c.r), Vertex::to_byte(c.g), Vertex::to_byte(c.b), 255);
  SDL_RenderClear(renderer_);
  ++draw_calls_;
}

void DrawContext::fill_rect(const RectF& r, Color c) {
  // Tested ahead of both the record and the number, so an invisible fill is missing from both
  // passes alike.
  if (c.a <= 0) return;
  if (dry_) {
    begin_record();
    mix(2), mix(bits_of(c));
    for (float f : {r.x, r.y, r.w, r.h}) mix(f, kPositionUnits);
    end_record(r);
    return;
  }
  // take_call() runs first, so a call dropped by the frame clip still uses up its number. The min
  // and max put the edges in order when a size is negative: x 50 with w -20 spans 30 to 50.
  if (!take_call() || outside_frame_clip(std::min(r.x, r.x + r.w), std::min(r.y, r.y + r.h),
                                         std::max(r.x, r.x + r.w), std::max(r.y, r.y + r.h)))
    return;
  fill_rect_now(r, c);
  ++draw_calls_;
}

void DrawContext::fill_rect_now(const RectF& r, Color c) {
  SDL_SetRenderDrawColor(renderer_, Vertex::to_byte(c.r), Vertex::to_byte(c.g), Vertex::to_byte(c.b),
                         Vertex::to_byte(c.a));
  SDL_FRect fr{r.x, r.y, r.w, r.h};
  SDL_RenderFillRectF(renderer_, &fr);
}

void DrawContext::fill_quad(const std::array<Vec2, 4>& p, Color c) {
  if (c.a <= 0) return;
  Vertex v[4] = {{p[0], c}, {p[1], c}, {p[2], c}, {p[3], c}};
  // Two triangles that share the diagonal from corner 0 to corner 2.
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  draw_geometry(nullptr, v, idx);
}

void DrawContext::draw_texture(const Texture& t, const RectF& uv, const RectF& dst, float angle_deg,
                               Color tint, bool flip_x, bool flip_y) {
  if (tint.a <= 0 || dst.w == 0 || dst.h == 0) return;
  // Off screen whichever way it is turned: nothing to draw (a panel slid out of view).
  float reach = 0.5f * (std::fabs(dst.w) + std::fabs(dst.h));
  // Half the sum of the sides is never less than half the diagonal, so this square holds the
  // rectangle at any angle without trigonometry. For 30x40 the reach is 35 and the half diagonal
  // 25.
  float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f;
  if (off_screen(cx - reach, cy - reach, cx + reach, cy + reach)) return;
  if (dry_) {
    begin_record();
    mix(3), mix(t.id()), mix(bits_of(tint)), mix(uint64_t(flip_x) | uint64_t(flip_y) << 1);
    for (float f : {uv.x, uv.y, uv.w, uv.h}) mix(f, kUvUnits);
    for (float f : {dst.x, dst.y, dst.w, dst.h}) mix(f, kPositionUnits);
    // Turns count to 1/64 degree.
    mix(angle_deg, 64);
    // The turned rectangle's own box: a long bar must not claim a square around it.
    float a = angle_deg * 3.14159265f / 180.0f, c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    // A 100x20 bar turned by 90 degrees gets half extents 10 and 50, so its box is 20x100.
    float hw = 0.5f * (std::fabs(dst.w) * c + std::fabs(dst.h) * s);
    float hh = 0.5f * (std::fabs(dst.w) * s + std::fabs(dst.h) * c);
    end_record({dst.x + dst.w * 0.5f - hw, dst.y + dst.h * 0.5f - hh, 2 * hw, 2 * hh});
    return;
  }
  if (!take_call() || outside_frame_clip(cx - reach, cy - reach, cx + reach, cy + reach)) return;
  SDL_Rect src{static_cast<int>(uv.x * t.width() + 0.5f), static_cast<int>(uv.y * t.height() + 0.5f),
               static_cast<int>(uv.w * t.width() + 0.5f), static_cast<int>(uv.h * t.height() + 0.5f)};
  // A slice thinner than half a texel rounds to nothing; one texel is kept so there is something
  // to copy.
  src.w = std::max(1, src.w);
  src.h = std::max(1, src.h);
  SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
  int flip = (flip_x ? SDL_FLIP_HORIZONTAL : 0) | (flip_y ? SDL_FLIP_VERTICAL : 0);
  if (software_) {
    // Software blits are fast only unscaled and unturned: prepare such a copy once.
    int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
    // Such a copy is already as cheap as a prepared one, so it skips the cache.
    bool plain = angle_deg == 0 && flip == 0 && w == src.w && h == src.h && pack(tint) == 0xFFFFFFFFu;
    // Sizes that round to zero or less, or exceed 4096, fall through to the direct draw below, as
    // does a picture that could not be prepared.
    if (!plain && w > 0 && h > 0 && w <= 4096 && h <= 4096) {
      if (const Texture* r = turned(t, src, w, h, angle_deg, flip, tint)) {
        // A turned picture differs in size from dst, so the two are lined up by their centres.
        SDL_FRect rd{cx - r->width() * 0.5f, cy - r->height() * 0.5f, static_cast<float>(r->width()),
                     static_cast<float>(r->height())};
        // The tint is already in the prepared pixels and must not be applied again.
        set_tint(r->sdl(), {});
        SDL_RenderCopyF(renderer_, r->sdl(), nullptr, &rd);
        ++draw_calls_;
        return;
      }
    }
  }
  set_tint(t.sdl(), tint);
  if (angle_deg == 0 && flip == 0)
    SDL_RenderCopyF(renderer_, t.sdl(), &src, &d);
  else
    SDL_RenderCopyExF(renderer_, t.sdl(), &src, &d, angle_deg, nullptr, static_cast<SDL_RendererFlip>(flip));
  ++draw_calls_;
}

void DrawContext::draw_texture_quad(const Texture& t, const RectF& uv, const std::array<Vec2, 4>& p,
                                    Color tint) {
  if (tint.a <= 0) return;
  Vertex v[4] = {{p[0], tint, {uv.x, uv.y}},
                 {p[1], tint, {uv.x + uv.w, uv.y}},
                 {p[2], tint, {uv.x + uv.w, uv.y + uv.h}},
                 {p[3], tint, {uv.x, uv.y + uv.h}}};
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  draw_geometry(&t, v, idx);
}

// Quads and polylines end here too, and this is where they are recorded or numbered, so each makes
// one call of the frame. The bounds of all the vertices decide whether it can show.
void DrawContext::draw_geometry(const Texture* t, std::span<const Vertex> v, std::span<const int> indices) {
  if (v.empty()) return;
  float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
  for (const Vertex& x : v) {
    x0 = std::min(x0, x.position.x), x1 = std::max(x1, x.position.x);
    y0 = std::min(y0, x.position.y), y1 = std::max(y1, x.position.y);
  }
  if (off_screen(x0, y0, x1, y1)) return;
  if (dry_) {
    begin_record();
    mix(4), mix(t ? t->id() : 0);
    for (const Vertex& x : v) mix(x);
    for (int i : indices) mix(uint64_t(i));
    end_record({x0, y0, x1 - x0, y1 - y0});
    return;
  }
  if (!take_call() || outside_frame_clip(x0, y0, x1, y1)) return;
  SDL_Texture* tex = t ? t->sdl() : nullptr;
  if (tex) {
    set_tint(tex, {});
    // SDL refuses the whole list when one uv is outside [0, 1], even by a rounding step.
    auto outside = [](const Vertex& x) {
      return !(x.uv.x >= 0 && x.uv.x <= 1 && x.uv.y >= 0 && x.uv.y <= 1);
    };
    if (std::any_of(v.begin(), v.end(), outside)) {
      // Clamps a copy, as the caller's vertices are read-only; the member buffer keeps its memory
      // for the next time.
      clamped_.assign(v.begin(), v.end());
      for (Vertex& x : clamped_) x.uv = {std::clamp(x.uv.x, 0.0f, 1.0f), std::clamp(x.uv.y, 0.0f, 1.0f)};
      v = clamped_;
    }
  }
  if (SDL_RenderGeometry(renderer_, tex, reinterpret_cast<const SDL_Vertex*>(v.data()),
                         static_cast<int>(v.size()), indices.empty() ? nullptr : indices.data(),
                         static_cast<int>(indices.size())) != 0 &&
      !geometry_error_reported_) {
    // Reported once in the life of the context, so a list that fails in every frame does not flood
    // the log.
    geometry_error_reported_ = true;
    log::warning(std::string("a triangle list was not drawn: ") + SDL_GetError());
  }
  ++draw_calls_;
}

// Gives each point two vertices, one on either side of the line, and joins neighbouring pairs with
// two triangles. Adjoining segments share a pair, which leaves no gap at the corners.
void DrawContext::draw_polyline(std::span<const Vec2> pts, float width, Color c, bool closed) {
  size_t n = pts.size();
  if (n < 2 || width <= 0 || c.a <= 0) return;
  scratch_.clear();
  scratch_indices_.clear();
  float half = width * 0.5f;
  auto seg_normal = [&](size_t i) {
    Vec2 d = (pts[(i + 1) % n] - pts[i]).normalized();
    return Vec2{-d.y, d.x};
  };
  size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < n; ++i) {
    bool has_prev = closed || i > 0, has_next = closed || i + 1 < n;
    // Adding n first keeps the unsigned index from wrapping below zero; point 0 of a closed line
    // takes the segment from the last point.
    Vec2 n_prev = has_prev ? seg_normal((i + n - 1) % n) : Vec2{};
    Vec2 n_next = has_next ? seg_normal(i % n) : Vec2{};
    Vec2 m = (n_prev + n_next).normalized();
    float scale = half;
    if (!has_prev)
      m = n_next;
    else if (!has_next)
      m = n_prev;
    else {
      float cosang = Vec2::dot(m, n_next);
      // Mitre joins, limited so sharp turns do not spike.
      scale = cosang > 0.5f ? half / cosang : half * 2.0f;
      // Where the line doubles back the two normals cancel and leave no direction, so the next
      // segment's normal is used.
      if (m.length_squared() < 0.5f) m = n_next, scale = half;
    }
    scratch_.emplace_back(pts[i] + m * scale, c);
    scratch_.emplace_back(pts[i] - m * scale, c);
  }
  for (size_t s = 0; s < segments; ++s) {
    // Segment 0 uses vertices 0 to 3. In a closed line of three points the last segment has a = 4
    // and b = 0, back at the first pair.
    int a = static_cast<int>(2 * s), b = static_cast<int>(2 * ((s + 1) % n));
    scratch_indices_.insert(scratch_indices_.end(), {a, a + 1, b, a + 1, b + 1, b});
  }
  draw_geometry(nullptr, scratch_, scratch_indices_);
}

// Boxes that do not meet give a size of zero, never a negative one.
RectF DrawContext::intersect(const RectF& c, const RectF& o) {
  float x0 = std::max(c.x, o.x), y0 = std::max(c.y, o.y);
  float x1 = std::min(c.x + c.w, o.x + o.w), y1 = std::min(c.y + c.h, o.y + o.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void DrawContext::push_clip(const RectF& r) {
  RectF c = r;
  // Each entry is stored already cut to the one below, so the top alone is the whole clip;
  // end_record() and set_sdl_clip() look no further.
  if (!clips_.empty()) c = intersect(c, clips_.back());
  clips_.push_back(c);
  apply_clip();
}

// Popping an empty stack removes nothing but still counts as a call, in both passes alike.
void DrawContext::pop_clip() {
  if (!clips_.empty()) clips_.pop_back();
  apply_clip();
}

void DrawContext::apply_clip() {
  if (dry_) {
    // A clip that moves changes what shows inside both its old and new box.
    begin_record();
    mix(5), mix(clips_.size());
    Vec2 s = screen_size();
    RectF box = clips_.empty() ? RectF{0, 0, s.x, s.y} : clips_.back();
    for (float f : {box.x, box.y, box.w, box.h}) mix(f, kPositionUnits);
    end_record(box);
    return;
  }
  // Clip changes take a number, as the dry run records them, but they are sent even outside the
  // call window: calls inside it need the right clip.
  ++call_index_;
  set_sdl_clip();
}

void DrawContext::set_sdl_clip() {
  if (clips_.empty() && !frame_clipped_) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  // With only one of the two clips set, that one is used as it is; with both, their overlap.
  RectF c = clips_.empty() ? frame_clip_ : clips_.back();
  if (frame_clipped_ && !clips_.empty()) c = intersect(c, frame_clip_);
  SDL_Rect r{static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.w + 0.5f),
             static_cast<int>(c.h + 0.5f)};
  // SDL reads an empty rectangle as "no clip"; keep one pixel off screen instead.
  if (r.w <= 0 || r.h <= 0) r = {-2, -2, 1, 1};
  SDL_RenderSetClipRect(renderer_, &r);
}

}  // namespace mnau::platform

namespace mnau::platform {
// Forgets clips and view only; the frame clip and the call window stay as they were set.
void DrawContext::begin_frame() {
  clips_.clear();
  apply_clip();
  view_ = {};
}
}  // namespace mnau::platform
