#pragma once
// Textures and the texture cache. Art is SVG, rasterised at the pixel size the screen
// needs and cached per (file, size); PNG images load at their own size. Every file is
// read through SDL's RWops from the engine's assets folder. In a window, pictures that
// would cost a frame are made on a worker thread (see set_background).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace mnau::platform {

class Node;
class RasterWorker;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// An SDL texture owned by one renderer. Safe to release after the renderer is gone.
class Texture {
 public:
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  SDL_Texture* sdl() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Unique for the whole run (addresses are reused, ids are not).
  uint64_t id() const { return id_; }
  // Mean colour of the picture (colour weighted by alpha, and the mean alpha); where
  // a renderer draws a texture as a plain colour.
  Color average_color() const { return average_; }

 private:
  friend class TextureCache;
  Texture(SDL_Texture* t, int w, int h, std::shared_ptr<bool> renderer_alive);
  SDL_Texture* texture_;
  int width_, height_;
  std::shared_ptr<bool> renderer_alive_;
  uint64_t id_;
  Color average_{};
  SurfacePtr kept_;  // its pixels, while the cache keeps them (TextureCache::set_keep_pixels)
};
using TexturePtr = std::shared_ptr<const Texture>;

// Who asked for a file, for the content error when it is missing or broken.
struct AssetUse {
  std::string object_path;     // scene object, may be empty
  std::string field;           // "SpriteRenderer.sprite", may be empty
  const Node* node = nullptr;  // instead of object_path: its path is taken only on failure
};

class TextureCache {
 public:
  static constexpr int kMaxArtPixels = 4096;
  TextureCache(SDL_Renderer* renderer, std::filesystem::path assets_dir);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Folder that asset paths ("art/cat/body.svg") are relative to. The Renderer module
  // sets it from EngineConfig::assets_dir.
  void set_assets_dir(std::filesystem::path dir);
  const std::filesystem::path& assets_dir() const { return assets_dir_; }

  // The SVG at path rasterised to exactly width x height pixels (one of them may be 0:
  // it follows the drawing's aspect). Cached per (path, size). Missing or unreadable
  // file: ContentError naming the file and `use` (in the background: at the first
  // request after the worker found out). In the background it may return another size
  // of the same file or nullptr while the size asked for is being made: callers draw
  // nothing for nullptr, never a stand-in of their own.
  TexturePtr svg(std::string_view path, int width, int height, const AssetUse& use = {});
  // Size of the drawing in its own units (from the width/height/viewBox of the file).
  Vec2 svg_size(std::string_view path, const AssetUse& use = {});
  // A small SVG (at most kUniformProbePixels on each side) whose every pixel is the
  // same colour at its own size: stretched from that size it looks the same at any
  // size, so a full-screen tint need not be rasterised at screen size (thousands of
  // pixels a side, seconds on the main thread). Checked once per file.
  static constexpr int kUniformProbePixels = 64;
  bool is_uniform_svg(std::string_view path, const AssetUse& use = {});
  // A PNG (or any raster image SDL_image reads) at its own size, cached per path. In
  // the background it is decoded on the worker and nullptr returned until it is ready.
  TexturePtr image(std::string_view path, const AssetUse& use = {});
  // Either of the above by the file's extension: .svg is rasterised so that its
  // whole drawing is width x height pixels, anything else loads at its own size.
  TexturePtr art(std::string_view path, int width, int height, const AssetUse& use = {});
  // Natural size in pixels of an image, or of an SVG drawing in its own units.
  Vec2 natural_size(std::string_view path, const AssetUse& use = {});

  // An uncached texture made from a surface (text, generated pictures). The surface
  // stays the caller's.
  TexturePtr from_surface(SDL_Surface* surface);
  // An empty texture that can be drawn into (SDL_SetRenderTarget), transparent.
  TexturePtr create_target(int width, int height);
  // A texture whose pixels are sent later, a part at a time (SDL_UpdateTexture): nothing
  // is uploaded now, and what was never sent is undefined.
  TexturePtr create_for_updates(int width, int height);
  // Reads a file below the assets folder into a surface (rasterising SVG at the size
  // given). The caller owns it.
  SurfacePtr load_surface(std::string_view path, int width = 0, int height = 0, const AssetUse& use = {});

  // How pictures not cached yet are made. At once (the default: tools, tests, headless
  // runs): before the call returns. In the background (a window): a small SVG still at
  // once while the frame has spent little on them, anything larger and every raster
  // image on the worker thread, the frame drawing the nearest cached size of the same
  // file meanwhile, or nothing. A cached size up to twice as large stands in until the
  // size asked for has been asked for kSettleFrames frames running, so a scale
  // animation is drawn from one raster; the exact size follows once it settles.
  static constexpr int kAtOncePixels = 128 * 128;
  static constexpr double kAtOnceMsPerFrame = 3.0;
  static constexpr uint64_t kSettleFrames = 8;
  static constexpr int kMappedPictureBytes = 1 << 20;
  void set_background(bool on);
  bool background() const { return background_; }
  // While one lives, everything asked for is made at once (a screenshot, a read-back:
  // a picture of the screen shows every picture on it).
  class AtOnce {
   public:
    AtOnce(TextureCache& cache, bool on = true) : cache_(on ? &cache : nullptr) {
      if (cache_) ++cache_->at_once_;
    }
    ~AtOnce() {
      if (cache_) --cache_->at_once_;
    }
    AtOnce(const AtOnce&) = delete;
    AtOnce& operator=(const AtOnce&) = delete;

   private:
    TextureCache* cache_;
  };
  // Makes a picture ahead of need on the worker (in the background; otherwise nothing
  // is gained and nothing is done) so that the frame that first draws it only finds it:
  // what a swipe brings in next. A kept picture stays cached, drawn or not, whatever the
  // budget: the few pictures of a panel that must open in one frame (its chrome).
  void prefetch(std::string_view path, int width = 0, int height = 0, bool keep = false);
  // Pictures asked for (drawn or prefetched) and not ready yet.
  size_t pending() const { return asks_.size(); }
  // The picture is cached at that size (images: any size), ready to draw.
  bool cached(std::string_view path, int width = 0, int height = 0) const {
    return entries_.count(is_svg_path(path) ? key_of(path, width, height) : std::string(path)) > 0;
  }
  static bool is_svg_path(std::string_view path);
  // Waits for the worker and takes in what it made (tests, benchmarks).
  void finish_pending();

  // Keeps a copy of the pixels of every cached picture made from now on, so that
  // set_renderer() moves them without making them again (a first frame's few pictures).
  void set_keep_pixels(bool on) { keep_pixels_ = on; }
  // Draws with another renderer from now on (the host replaced its own; call while the
  // old one still exists). Cached pictures whose pixels were kept are moved to it, the
  // rest forgotten and made again when asked for; what the worker is making arrives for
  // the new one. Textures handed out before stay safe to release. Keeping pixels ends.
  void set_renderer(SDL_Renderer* renderer);
  // Forgets every cached texture and what the worker is making. A new screen size
  // does not need it: the sizes asked for change, and the old rasters stand in until
  // the new ones are made (only what is drawn is made again), then age out.
  void clear();
  // Once per frame: takes in the worker's pictures and forgets requests nobody repeats.
  void next_frame();
  // Drops entries not asked for during the last `frames` calls of next_frame(); a
  // prefetched picture not drawn yet stays kAheadKeepFactor times as long.
  static constexpr uint64_t kAheadKeepFactor = 4;
  void trim(int frames);
  // Cached pictures are dropped, least recently used first, while their pixels come
  // to more than the budget; those asked for in the current frame stay, and so do
  // prefetched pictures not drawn yet (a few thumbnails: what they are made for).
  static constexpr size_t kDefaultBudgetBytes = size_t{16} << 20;
  void set_budget(size_t bytes) { budget_ = bytes; }
  size_t budget() const { return budget_; }
  void trim_to_budget();

  struct Stats {
    uint64_t rasterised = 0;  // SVG rasterisations so far (made on the worker included)
    uint64_t loaded = 0;      // raster image loads so far (likewise)
    uint64_t in_background = 0;  // of both, those made on the worker
    uint64_t stand_ins = 0;   // requests answered with another size of the file
    uint64_t hits = 0;
    size_t entries = 0;
    size_t bytes = 0;  // pixels of the cached pictures, 4 bytes each
  };
  Stats stats() const;
  // Pixels of the kept pictures, 4 bytes each.
  size_t kept_bytes() const;

 private:
  struct Entry {
    TexturePtr texture;
    uint64_t last_used = 0;
    std::string path;
    bool ahead = false;  // prefetched and not drawn yet
    bool kept = false;   // prefetched to keep: never trimmed
  };
  static size_t bytes_of(const Entry& e) {
    return e.texture ? size_t(e.texture->width()) * size_t(e.texture->height()) * 4 : 0;
  }
  // A request for a picture not cached: who asked, since when, and whether the
  // worker has it.
  struct Ask {
    std::string path;
    AssetUse use;  // its node's path taken at once: the node may be gone when it fails
    int width = 0, height = 0;
    bool svg = false;
    uint64_t first = 0, last = 0;  // frames asked for, running
    bool submitted = false, prefetched = false, keep = false;
  };
  void insert(const std::string& key, std::string_view path, TexturePtr t);
  void erase_entry(std::unordered_map<std::string, Entry>::iterator it);
  TexturePtr make(SDL_Surface* s);
  TexturePtr make(SDL_Surface* s, Color average);
  TexturePtr lookup(const std::string& key);
  TexturePtr miss(std::string_view path, const std::string& key, bool svg, int width, int height,
                  const AssetUse& use);
  TexturePtr make_now(std::string_view path, const std::string& key, bool svg, int width, int height,
                      const AssetUse& use);
  // Pixels of the SVG's raster at that size.
  double raster_pixels(std::string_view path, int width, int height, const AssetUse& use);
  // The cached raster of the same file closest to width x height (0 = any), or null.
  TexturePtr stand_in(std::string_view path, int width, int height, bool* larger) const;
  Ask& ask(std::string_view path, const std::string& key, bool svg, int width, int height, const AssetUse& use);
  void submit(const std::string& key, Ask& a);
  void take_in();
  void trace(std::string_view what, int w, int h, double ms, bool worker) const;
  static std::string key_of(std::string_view path, int width, int height);
  // The file's bytes, read once through SDL's RWops.
  const std::shared_ptr<const std::string>& read_source(std::string_view path, const AssetUse& use);
  std::filesystem::path full_path(std::string_view path) const;

  SDL_Renderer* renderer_;
  std::filesystem::path assets_dir_;
  std::shared_ptr<bool> renderer_alive_;
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::string, Vec2> natural_sizes_;
  std::unordered_map<std::string, bool> uniform_;
  std::unordered_map<std::string, std::shared_ptr<const std::string>> sources_;
  // Cached sizes per file, for stand-ins.
  std::unordered_map<std::string, std::unordered_set<std::string>> keys_by_path_;
  std::unordered_map<std::string, Ask> asks_;
  std::unordered_map<std::string, std::string> failed_;  // key -> problem, thrown once
  std::unique_ptr<RasterWorker> worker_;
  bool background_ = false;
  bool keep_pixels_ = false;
  int at_once_ = 0;
  double at_once_ms_ = 0;  // spent making pictures at once in this frame
  uint64_t generation_ = 0;  // bumped by clear(): older work is dropped
  bool trace_ = false;
  uint64_t frame_ = 0;
  size_t bytes_ = 0;
  size_t budget_ = kDefaultBudgetBytes;
  Stats stats_;
};

}  // namespace mnau::platform
