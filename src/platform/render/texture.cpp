#include "platform/render/texture.h"

#include <utility>

#include <cmath>
#include <cstdio>
#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <charconv>
#include <optional>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/engine/content_error.h"
#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/render/raster_worker.h"

namespace mnau::platform {

void SurfaceDeleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

namespace {
uint64_t next_texture_id = 1;
}

// Holds the shared flag, so a texture that outlives the cache can still tell whether its SDL
// handle may be destroyed.
Texture::Texture(SDL_Texture* t, int w, int h, std::shared_ptr<bool> renderer_alive)
    : texture_(t),
      width_(w),
      height_(h),
      renderer_alive_(std::move(renderer_alive)),
      id_(next_texture_id++) {}

Texture::~Texture() {
  // The renderer frees its textures itself when it goes first.
  if (texture_ && renderer_alive_ && *renderer_alive_) SDL_DestroyTexture(texture_);
}

namespace {

bool is_svg(std::string_view path) {
  if (path.size() < 4) return false;
  std::string ext(path.substr(path.size() - 4));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".svg";
}

// The node's path is worked out here, on failure, so callers can pass a bare node pointer at no
// cost on the normal way.
[[noreturn]] void fail(std::string_view path, const AssetUse& use, const std::string& problem) {
  std::string where = use.object_path.empty() && use.node ? use.node->path() : use.object_path;
  throw ContentError(std::string(path), where, use.field, problem);
}

// A length attribute of the <svg> element in pixels; 0 when absent or in units we
// cannot turn into pixels (percentages).
float svg_length(std::string_view tag, std::string_view name) {
  size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    // Only a match at the start or after white space is an attribute of that name: the "width" in
    // "stroke-width" follows a hyphen and is passed over.
    bool starts = at == 0 || std::isspace(static_cast<unsigned char>(tag[at - 1]));
    size_t p = at + name.size();
    while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
    if (starts && p < tag.size() && tag[p] == '=') {
      ++p;
      while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
      if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) return 0;
      char q = tag[p++];
      size_t end = tag.find(q, p);
      if (end == std::string_view::npos) return 0;
      std::string value(tag.substr(p, end - p));
      char* rest = nullptr;
      float v = std::strtof(value.c_str(), &rest);
      // What strtof left over is the unit: "12pt" gives 16 and "1in" gives 96, while "50%" falls
      // through to 0.
      std::string unit(rest ? rest : "");
      if (unit.empty() || unit == "px") return v;
      if (unit == "pt") return v * 4.0f / 3.0f;
      if (unit == "mm") return v * 96.0f / 25.4f;
      if (unit == "cm") return v * 96.0f / 2.54f;
      if (unit == "in") return v * 96.0f;
      return 0;
    }
    at = p;
  }
  return 0;
}

// Width and height win when both are usable; otherwise the view box supplies what is missing. An
// empty result means the file states no size, and svg_size then rasterises to find out.
Vec2 parse_svg_size(std::string_view text) {
  size_t open = text.find("<svg");
  if (open == std::string_view::npos) return {};
  size_t close = text.find('>', open);
  std::string_view tag =
      text.substr(open + 4, close == std::string_view::npos ? std::string_view::npos : close - open - 4);
  float w = svg_length(tag, "width"), h = svg_length(tag, "height");
  if (w > 0 && h > 0) return {w, h};
  size_t vb = tag.find("viewBox");
  if (vb != std::string_view::npos) {
    size_t q = tag.find_first_of("\"'", vb);
    if (q != std::string_view::npos) {
      std::string nums(tag.substr(q + 1, tag.find(tag[q], q + 1) - q - 1));
      for (char& c : nums)
        if (c == ',') c = ' ';
      float v[4] = {};
      char* p = nums.data();
      // When strtof finds no number it returns 0 and leaves p in place, so a list that is too
      // short ends in zeros and fails the test below.
      for (float& x : v) x = std::strtof(p, &p);
      if (v[2] > 0 && v[3] > 0) {
        // One length given: the other follows the view box's aspect.
        if (w > 0) return {w, w * v[3] / v[2]};
        // With a view box of 200 by 100, a height of 50 alone gives 100 by 50.
        if (h > 0) return {h * v[2] / v[3], h};
        return {v[2], v[3]};
      }
    }
  }
  return {};
}

}  // namespace

namespace {
// Posted by the worker when a picture is ready, so a window waiting for input wakes
// and draws it.
Uint32 picture_ready_event() {
  // The static registers the type once for the process; SDL returns the largest Uint32 when it has
  // none left, which the worker's callback checks for.
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}
}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, std::filesystem::path assets_dir)
    : renderer_(renderer),
      assets_dir_(std::move(assets_dir)),
      renderer_alive_(std::make_shared<bool>(true)),
      trace_(std::getenv("MNAU_TRACE_RASTERS") != nullptr) {}

TextureCache::~TextureCache() {
  worker_.reset();  // joins before the pictures' renderer can go
  // Must come before the flag is cleared: a texture destroyed after that leaves its SDL handle
  // alone.
  entries_.clear();
  *renderer_alive_ = false;
}

void TextureCache::set_background(bool on) {
  background_ = on;
  // Switching off keeps the worker, so its finished pictures are still taken in and switching on
  // again starts no second one.
  if (!on || worker_) return;
  // SDL_image loads its PNG decoder on first use, unguarded: do it here, on this thread.
  IMG_Init(IMG_INIT_PNG);
#if defined(__GLIBC__)
  // Pixels made on the worker live in its own malloc arena, whose freed top glibc keeps
  // up to twice its (self-raising) mmap threshold: some 10 MB after a start's backdrops.
  // A fixed threshold maps each picture of a megabyte or more on its own and gives it
  // back when freed, on every thread.
  mallopt(M_MMAP_THRESHOLD, kMappedPictureBytes);
  // A fixed threshold also leaves the trim threshold at 128 KB, below what the driver
  // allocates and frees at each present: the heap's top went back to the kernel and
  // came back as fresh pages every frame. Twice the mapping threshold is glibc's own rule.
  mallopt(M_TRIM_THRESHOLD, 2 * kMappedPictureBytes);
#endif
  // Registered before the worker starts and captured by value, so the callback only has to push an
  // event of a known type.
  Uint32 ready = picture_ready_event();
  worker_ = std::make_unique<RasterWorker>([ready] {
    if (ready == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = ready;
    SDL_PushEvent(&e);
  });
}

void TextureCache::set_assets_dir(std::filesystem::path dir) {
  if (dir == assets_dir_) return;
  assets_dir_ = std::move(dir);
  // Keys are paths relative to the folder, so old pictures, sizes and sources would otherwise
  // answer for files in the new one.
  clear();
  natural_sizes_.clear();
  sources_.clear();
}

std::filesystem::path TextureCache::full_path(std::string_view path) const {
  return assets_dir_ / std::string(path);
}

// Reads a file once and hands out the same shared bytes from then on, so a change on disk goes
// unseen until the sources are dropped. A missing file throws and leaves nothing behind, so the
// next call tries the disk again.
const std::shared_ptr<const std::string>& TextureCache::read_source(std::string_view path, const AssetUse& use) {
  auto it = sources_.find(std::string(path));
  if (it != sources_.end()) return it->second;
  std::string full = full_path(path).string(), data;
  if (!read_file(full, data)) fail(path, use, "file not found (" + full + ")");
  auto bytes = std::make_shared<const std::string>(std::move(data));
  return sources_.emplace(std::string(path), std::move(bytes)).first->second;
}

// The size counts for SVGs alone, where 0 leaves a side open; other images come at their own size.
// The result is never null, as each failure ends in the throwing fail.
SurfacePtr TextureCache::load_surface(std::string_view path, int width, int height, const AssetUse& use) {
  if (path.empty()) fail(path, use, "no picture given");
  std::string problem;
  SurfacePtr s;
  if (is_svg(path)) {
    // SVG sources are small and rasterised again on every size change: keep the bytes.
    s = decode_picture(*read_source(path, use), true, std::clamp(width, 0, kMaxArtPixels),
                       std::clamp(height, 0, kMaxArtPixels), problem);
    ++stats_.rasterised;
  } else {
    std::string full = full_path(path).string();
    SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
    if (!rw) fail(path, use, "file not found (" + full + ")");
    // The 1 makes SDL_image close the stream, whether or not the picture can be read.
    SDL_Surface* raw = IMG_Load_RW(rw, 1);
    if (raw && raw->w > 0 && raw->h > 0) s.reset(raw);
    else {
      std::string why = IMG_GetError();
      if (raw) SDL_FreeSurface(raw);
      problem = "cannot read the picture" + (why.empty() ? std::string() : " (" + why + ")");
    }
    ++stats_.loaded;
  }
  if (!s) fail(path, use, problem);
  return s;
}

TexturePtr TextureCache::make(SDL_Surface* s) { return make(s, mean_color(s)); }

// Returns null when SDL cannot make the texture and leaves the error to the caller. The average
// colour is passed in because take_in gets it from the worker and set_renderer from the old
// texture, which saves going over the pixels again.
TexturePtr TextureCache::make(SDL_Surface* s, Color average) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  auto tex = new Texture(t, s->w, s->h, renderer_alive_);
  tex->average_ = average;
  // This copy is what set_renderer rebuilds the texture from; without it the picture is dropped on
  // a change of renderer.
  if (keep_pixels_) tex->kept_.reset(SDL_DuplicateSurface(s));
  return TexturePtr(tex);
}

TexturePtr TextureCache::create_target(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  // A new target's contents are undefined, so it is cleared to transparent once. The previous
  // target is put back because this may be called in the middle of drawing into another one.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, t) == 0) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, previous);
  }
  return TexturePtr(new Texture(t, width, height, renderer_alive_));
}

// The pixels are undefined until the caller uploads some. Like render targets and textures from
// surfaces, the result is not entered in the cache, so it is neither counted nor trimmed and lives
// as long as its holders.
TexturePtr TextureCache::create_for_updates(int width, int height) {
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     std::max(1, width), std::max(1, height));
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return TexturePtr(new Texture(t, std::max(1, width), std::max(1, height), renderer_alive_));
}

// The surface is only read and still belongs to the caller; null in gives null out.
TexturePtr TextureCache::from_surface(SDL_Surface* surface) {
  if (!surface) return nullptr;
  return make(surface);
}

bool TextureCache::is_svg_path(std::string_view path) { return is_svg(path); }

// A hit marks the entry as used in this frame, which keeps trim_to_budget off it, and ends the
// longer stay that a prefetched picture has until its first use.
TexturePtr TextureCache::lookup(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  it->second.last_used = frame_;
  it->second.ahead = false;
  ++stats_.hits;
  return it->second.texture;
}

// Gives for example "cat.svg@64x0", where 0 is a side left to the drawing's aspect.
std::string TextureCache::key_of(std::string_view path, int width, int height) {
  std::string key;
  key.reserve(path.size() + 16);
  key.append(path).append("@").append(std::to_string(width)).append("x").append(std::to_string(height));
  return key;
}

TexturePtr TextureCache::svg(std::string_view path, int width, int height, const AssetUse& use) {
  // Clamped before the key is built, so requests beyond the limit share one raster.
  width = std::clamp(width, 0, kMaxArtPixels);
  height = std::clamp(height, 0, kMaxArtPixels);
  std::string key = key_of(path, width, height);
  if (auto t = lookup(key)) return t;
  return miss(path, key, true, width, height, use);
}

TexturePtr TextureCache::image(std::string_view path, const AssetUse& use) {
  std::string key(path);
  if (auto t = lookup(key)) return t;
  return miss(path, key, false, 0, 0, use);
}

// Decides what to show for a picture that is not in the cache. In order: throw a stored failure,
// make it now when background work is off, show a somewhat larger raster while the size is still
// changing, make a small one now within the frame's time allowance, and otherwise leave it to the
// worker. Null means there is nothing to show yet.
TexturePtr TextureCache::miss(std::string_view path, const std::string& key, bool svg, int width, int height,
                              const AssetUse& use) {
  // A failure on the worker is thrown here, where a caller with an object to name asks for the
  // picture. It is forgotten in the same step, so the next request tries afresh.
  if (auto f = failed_.find(key); f != failed_.end()) {
    std::string problem = std::move(f->second);
    failed_.erase(f);
    fail(path, use, problem);
  }
  if (!background_ || at_once_ > 0) return make_now(path, key, svg, width, height, use);
  Ask& a = ask(path, key, svg, width, height, use);
  bool larger = false;
  TexturePtr stand = stand_in(path, width, height, &larger);
  // A larger raster serves a scale animation until the size settles.
  if (stand && larger && frame_ - a.first < kSettleFrames) {
    ++stats_.stand_ins;
    return stand;
  }
  bool small = svg && raster_pixels(path, width, height, use) <= kAtOncePixels;
  // The time is checked before the work, so one raster may overrun the allowance and later ones in
  // the frame go to the worker. A picture already submitted is left there and not made twice.
  if (!a.submitted && small && at_once_ms_ < kAtOnceMsPerFrame) {
    // This destroys the ask that a refers to, so nothing below may use a.
    asks_.erase(key);
    auto t0 = std::chrono::steady_clock::now();
    TexturePtr t = make_now(path, key, svg, width, height, use);
    at_once_ms_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return t;
  }
  if (!a.submitted) submit(key, a);
  if (stand) ++stats_.stand_ins;
  return stand;
}

// Estimates the area a request will cover. A 200 by 100 drawing asked for at width 400 with the
// height open counts 400 * 400 * 100 / 200 = 80000, which is 400 by 200.
double TextureCache::raster_pixels(std::string_view path, int width, int height, const AssetUse& use) {
  if (width > 0 && height > 0) return double(width) * height;
  // One side given: the other follows the drawing's aspect.
  Vec2 n = svg_size(path, use);
  double side = std::max(width, height);
  if (n.x <= 0 || n.y <= 0) return side * side;
  return width > 0 ? side * side * n.y / n.x : side * side * n.x / n.y;
}

// Loads, uploads and stores in one go on the calling thread; a failure at either stage throws
// before anything is inserted.
TexturePtr TextureCache::make_now(std::string_view path, const std::string& key, bool svg, int width, int height,
                                  const AssetUse& use) {
  auto t0 = std::chrono::steady_clock::now();
  SurfacePtr s = load_surface(path, width, height, use);
  TexturePtr t = make(s.get());
  if (!t) fail(path, use, std::string("cannot make a texture (") + SDL_GetError() + ")");
  insert(key, path, t);
  // An image's key is its plain path, the same key natural_size looks up, so the decoded size is
  // found there afterwards.
  if (!svg) natural_sizes_[key] = {static_cast<float>(s->w), static_cast<float>(s->h)};
  if (trace_)
    trace(path, s->w, s->h, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
          false);
  return t;
}

// Finds or opens the one ask for a key and notes that it was wanted in this frame. The first frame
// counts the settling time in miss, the last one tells next_frame when interest has ended.
TextureCache::Ask& TextureCache::ask(std::string_view path, const std::string& key, bool svg, int width, int height,
                                     const AssetUse& use) {
  auto [it, fresh] = asks_.try_emplace(key);
  Ask& a = it->second;
  if (fresh) {
    a.path = std::string(path);
    // The ask outlives this call and perhaps the node, so the node's path is stored as text and
    // the pointer is dropped.
    a.use = {use.object_path.empty() && use.node ? use.node->path() : use.object_path, use.field, nullptr};
    a.svg = svg;
    a.width = width;
    a.height = height;
    a.first = frame_;
  } else if (a.last + 1 < frame_) {
    a.first = frame_;  // asked again after a pause: the size has to settle anew
  }
  a.last = frame_;
  return a;
}

void TextureCache::submit(const std::string& key, Ask& a) {
  RasterWorker::Job job;
  job.key = key;
  job.path = a.path;
  job.svg = a.svg;
  job.width = a.width;
  job.height = a.height;
  // Lets take_in recognise a result that was begun before a clear.
  job.generation = generation_;
  if (a.svg) {
    job.bytes = read_source(a.path, a.use);  // a missing file fails here, at once
  } else {
    job.file = full_path(a.path).string();
  }
  worker_->submit(std::move(job));
  // Set last: when reading the source throws, the ask stays unsubmitted and a later request tries
  // again.
  a.submitted = true;
}

// Picks the cached raster of the same path that is closest in size, measured by the longer side.
// With no size wanted, the largest wins.
TexturePtr TextureCache::stand_in(std::string_view path, int width, int height, bool* larger) const {
  auto it = keys_by_path_.find(std::string(path));
  if (it == keys_by_path_.end()) return nullptr;
  TexturePtr best;
  double best_score = 0;
  double want = static_cast<double>(std::max(width, height));
  for (const std::string& key : it->second) {
    // Relies on insert and erase_entry keeping the index in step with the entries: at throws for a
    // key that has no entry.
    const TexturePtr& t = entries_.at(key).texture;
    double have = std::max(t->width(), t->height());
    // Closest in scale; of two as close, the larger (scaled down it stays sharp).
    double score = want > 0 ? std::fabs(std::log(have / want)) - (have >= want ? 1e-3 : 0) : -have;
    if (!best || score < best_score) best = t, best_score = score;
  }
  if (larger)
    *larger = best && want > 0 && std::max(best->width(), best->height()) >= want &&
              std::max(best->width(), best->height()) <= 2 * want;
  return best;
}

// Asks the worker for a picture before anything draws it. With keep set, both trims leave the
// picture alone, and a later call without keep does not take that back.
void TextureCache::prefetch(std::string_view path, int width, int height, bool keep) {
  if (path.empty()) return;
  bool svg = is_svg(path);
  std::string key = svg ? key_of(path, std::clamp(width, 0, kMaxArtPixels), std::clamp(height, 0, kMaxArtPixels))
                        : std::string(path);
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.kept = it->second.kept || keep;
    return;
  }
  if (!background_ || at_once_ > 0) {
    // Nothing to gain now; a broken file is reported when something draws it.
    return;
  }
  Ask& a = ask(path, key, svg, width, height, {});
  // Keeps next_frame from dropping the ask as stale, since nothing draws the picture and renews it
  // in the meantime.
  a.prefetched = true;
  a.keep = a.keep || keep;
  if (!a.submitted) submit(key, a);
}

// Turns the worker's finished surfaces into textures. A result whose generation is old or whose
// ask is gone is dropped; otherwise the ask ends here, with a texture or with a stored problem.
void TextureCache::take_in() {
  if (!worker_) return;
  for (RasterWorker::Done& d : worker_->take_done()) {
    if (d.generation != generation_) continue;
    auto a = asks_.find(d.key);
    if (a == asks_.end()) continue;
    Ask ask = std::move(a->second);
    asks_.erase(a);
    if (!d.surface) {
      // Not thrown here, because no caller is asking for this picture now; miss throws it at the
      // next request.
      failed_[d.key] = d.problem;
      continue;
    }
    ++(ask.svg ? stats_.rasterised : stats_.loaded);
    ++stats_.in_background;
    if (trace_) trace(ask.path, d.surface->w, d.surface->h, d.ms, true);
    if (entries_.count(d.key)) continue;  // made at once meanwhile (a screenshot)
    TexturePtr t = make(d.surface.get(), d.average);
    if (!t) {
      failed_[d.key] = std::string("cannot make a texture (") + SDL_GetError() + ")";
      continue;
    }
    insert(d.key, ask.path, t);
    // Set after insert, which writes a new entry and so would wipe both marks.
    entries_[d.key].ahead = ask.prefetched;
    entries_[d.key].kept = ask.keep;
    if (!ask.svg) natural_sizes_[d.key] = {static_cast<float>(t->width()), static_cast<float>(t->height())};
  }
}

// Blocks until the worker has nothing left, then takes the results in, so pictures submitted
// before this call are ready or marked as failed.
void TextureCache::finish_pending() {
  if (!worker_) return;
  worker_->wait_idle();
  take_in();
}

void TextureCache::trace(std::string_view what, int w, int h, double ms, bool worker) const {
  char line[64];
  std::snprintf(line, sizeof line, " %dx%d %.2f ms%s", w, h, ms, worker ? " (worker)" : "");
  log::info("raster: " + std::string(what) + line);
}

// Tells whether an SVG is one flat colour, by rasterising it at its own size and comparing the
// pixels with the first. Other formats, and drawings larger than the probe limit, count as not
// uniform. The answer is remembered per path.
bool TextureCache::is_uniform_svg(std::string_view path, const AssetUse& use) {
  std::string key(path);
  if (auto it = uniform_.find(key); it != uniform_.end()) return it->second;
  bool uniform = false;
  Vec2 size = is_svg(path) ? svg_size(path, use) : Vec2{};
  int w = static_cast<int>(std::ceil(size.x)), h = static_cast<int>(std::ceil(size.y));
  if (w > 0 && h > 0 && w <= kUniformProbePixels && h <= kUniformProbePixels) {
    SurfacePtr s = load_surface(path, w, h, use);
    // Converted so that a pixel is four bytes in a known order, which the comparison below depends
    // on.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (rgba && SDL_LockSurface(rgba.get()) == 0) {
      const auto* first = static_cast<const uint8_t*>(rgba->pixels);
      uniform = true;
      for (int y = 0; y < rgba->h && uniform; ++y) {
        // Rows are stepped by pitch, as a surface may pad them beyond four bytes per pixel.
        const auto* row = first + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch);
        for (int x = 0; x < rgba->w && uniform; ++x) uniform = std::memcmp(row + 4 * x, first, 4) == 0;
      }
      SDL_UnlockSurface(rgba.get());
    }
  }
  uniform_[key] = uniform;
  return uniform;
}

TexturePtr TextureCache::art(std::string_view path, int width, int height, const AssetUse& use) {
  return is_svg(path) ? svg(path, width, height, use) : image(path, use);
}

// The size is stored under the plain path, apart from the sized keys of the rasters, and outlives
// clear, so dropping the pictures does not mean parsing the files again.
Vec2 TextureCache::svg_size(std::string_view path, const AssetUse& use) {
  std::string key(path);
  auto it = natural_sizes_.find(key);
  if (it != natural_sizes_.end()) return it->second;
  Vec2 size = parse_svg_size(*read_source(path, use));
  if (size.x <= 0 || size.y <= 0) {
    // No usable size in the file: rasterise once at its own size to find out.
    SurfacePtr s = load_surface(path, 0, 0, use);
    size = {static_cast<float>(s->w), static_cast<float>(s->h)};
  }
  natural_sizes_[key] = size;
  return size;
}

namespace {
// A PNG's size from its header, without decoding it; nullopt for anything else.
std::optional<Vec2> png_header_size(const std::string& file) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return std::nullopt;
  // Eight bytes of signature, four of chunk length, four of chunk name, then width and height of
  // four bytes each make 24.
  unsigned char h[24];
  size_t got = SDL_RWread(rw, h, 1, sizeof h);
  SDL_RWclose(rw);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (got != sizeof h || std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0)
    return std::nullopt;
  auto be32 = [&](int at) {
    // Widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit a signed
    // int. The bytes 0, 0, 1, 0 give 256.
    return (uint32_t{h[at]} << 24) | (uint32_t{h[at + 1]} << 16) | (uint32_t{h[at + 2]} << 8) | h[at + 3];
  };
  uint32_t w = be32(16), ht = be32(20);
  // A side of zero or beyond 65536 is not believed; natural_size then decodes the picture instead.
  if (w == 0 || ht == 0 || w > 1u << 16 || ht > 1u << 16) return std::nullopt;
  return Vec2{static_cast<float>(w), static_cast<float>(ht)};
}
}  // namespace

Vec2 TextureCache::natural_size(std::string_view path, const AssetUse& use) {
  if (is_svg(path)) return svg_size(path, use);
  std::string key(path);
  auto it = natural_sizes_.find(key);
  if (it != natural_sizes_.end()) return it->second;
  // The size alone must not decode the picture: the worker may be doing that.
  if (auto size = png_header_size(full_path(path).string())) return natural_sizes_[key] = *size;
  // Holds off the background way for this call, so the picture is decoded before its size is read
  // below. A missing file also ends up here and is reported by the load.
  AtOnce now(*this);
  image(path, use);
  return natural_sizes_[key];
}

// Replacing an entry takes the old texture's bytes off the total first, so they are not counted
// twice.
void TextureCache::insert(const std::string& key, std::string_view path, TexturePtr t) {
  auto [it, fresh] = entries_.try_emplace(key);
  if (!fresh) bytes_ -= bytes_of(it->second);
  it->second = Entry{std::move(t), frame_, std::string(path)};
  bytes_ += bytes_of(it->second);
  keys_by_path_[it->second.path].insert(key);
}

// The entry goes last, because its key and path are needed to clean up the index. A path without
// keys is removed, so stand_in finds no empty set.
void TextureCache::erase_entry(std::unordered_map<std::string, Entry>::iterator it) {
  bytes_ -= bytes_of(it->second);
  auto by_path = keys_by_path_.find(it->second.path);
  if (by_path != keys_by_path_.end()) {
    by_path->second.erase(it->first);
    if (by_path->second.empty()) keys_by_path_.erase(by_path);
  }
  entries_.erase(it);
}

// Moves the cache to another renderer, rebuilding textures that kept their pixels and dropping the
// rest. It has to run while the old renderer still exists, since replaced textures are destroyed
// on it during the loop.
void TextureCache::set_renderer(SDL_Renderer* renderer) {
  std::shared_ptr<bool> old_alive = std::exchange(renderer_alive_, std::make_shared<bool>(true));
  renderer_ = renderer;
  // Switched off before the loop, so the rebuilt textures do not copy their pixels once more.
  keep_pixels_ = false;
  // Collected first and erased afterwards, because erasing inside the loop would invalidate its
  // iterator.
  std::vector<std::string> lost;
  for (auto& [key, e] : entries_) {
    const Texture* old = e.texture.get();
    TexturePtr moved = old && old->kept_ && renderer ? make(old->kept_.get(), old->average_color()) : nullptr;
    if (moved)
      e.texture = std::move(moved);  // the old texture goes while its renderer is there
    else
      lost.push_back(key);
  }
  for (const std::string& key : lost) erase_entry(entries_.find(key));
  *old_alive = false;  // textures still held elsewhere are freed with the old renderer
}

// Drops pictures, asks and stored failures, but not sizes and sources, which still hold for the
// same folder. Textures held elsewhere live on through their shared pointers.
void TextureCache::clear() {
  entries_.clear();
  keys_by_path_.clear();
  asks_.clear();
  failed_.clear();
  if (worker_) worker_->cancel_all();
  ++generation_;  // what the worker is making now is dropped when it arrives
  bytes_ = 0;
}

// Frees the longest unused pictures until the total fits. Those used in this frame, prefetched and
// not yet shown, or marked as kept are passed over, so the total can stay above the budget.
void TextureCache::trim_to_budget() {
  if (bytes_ <= budget_) return;
  std::vector<std::pair<uint64_t, std::string>> by_age;
  by_age.reserve(entries_.size());
  for (const auto& [key, e] : entries_)
    if (e.last_used != frame_ && !e.ahead && !e.kept) by_age.emplace_back(e.last_used, key);
  std::sort(by_age.begin(), by_age.end());
  for (const auto& [used, key] : by_age) {
    if (bytes_ <= budget_) break;
    erase_entry(entries_.find(key));
  }
}

void TextureCache::next_frame() {
  // Counted up first, so pictures taken in below are stamped with the new frame.
  ++frame_;
  at_once_ms_ = 0;
  take_in();
  // A size nobody asks for any more (a step of an animation gone by) is not made.
  for (auto it = asks_.begin(); it != asks_.end();) {
    const Ask& a = it->second;
    // An ask last renewed in frame 10 goes stale in frame 13.
    bool stale = !a.prefetched && a.last + 2 < frame_;
    // A submitted ask goes only if the worker gives the job up; otherwise it stays, so that
    // take_in can match the result.
    if (stale && (!a.submitted || worker_->cancel(it->first)))
      it = asks_.erase(it);
    else
      ++it;
  }
}

// Drops pictures unused for more than the given number of frames: with 60, one last used in frame
// 100 goes at frame 161. Prefetched ones not yet shown last kAheadKeepFactor times as long. The
// count must not be negative, as the cast would make it huge.
void TextureCache::trim(int frames) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Taken before the erase, which invalidates it but no other iterator.
    auto next = std::next(it);
    uint64_t keep = static_cast<uint64_t>(frames) * (it->second.ahead ? kAheadKeepFactor : 1);
    if (!it->second.kept && frame_ - it->second.last_used > keep) erase_entry(it);
    it = next;
  }
}

// The entry count and byte total are filled in on the copy; the other counters run on from frame
// to frame.
TextureCache::Stats TextureCache::stats() const {
  Stats s = stats_;
  s.entries = entries_.size();
  s.bytes = bytes_;
  return s;
}

size_t TextureCache::kept_bytes() const {
  size_t n = 0;
  for (const auto& [key, e] : entries_)
    if (e.kept) n += bytes_of(e);
  return n;
}

}  // namespace mnau::platform
