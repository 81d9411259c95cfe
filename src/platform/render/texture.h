#pragma once
// Textures and the texture cache. Art is SVG, rasterised at the pixel size the screen
// needs and cached per (file, size); PNG images load at their own size. Every file is
// read through SDL's RWops from the engine's assets folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace mnau::platform {

class Node;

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
  // file: ContentError naming the file and `use`.
  TexturePtr svg(std::string_view path, int width, int height, const AssetUse& use = {});
  // Size of the drawing in its own units (from the width/height/viewBox of the file).
  Vec2 svg_size(std::string_view path, const AssetUse& use = {});
  // A small SVG (at most kUniformProbePixels on each side) whose every pixel is the
  // same colour at its own size: stretched from that size it looks the same at any
  // size, so a full-screen tint need not be rasterised at screen size (thousands of
  // pixels a side, seconds on the main thread). Checked once per file.
  static constexpr int kUniformProbePixels = 64;
  bool is_uniform_svg(std::string_view path, const AssetUse& use = {});
  // A PNG (or any raster image SDL_image reads) at its own size, cached per path.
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
  // Reads a file below the assets folder into a surface (rasterising SVG at the size
  // given). The caller owns it.
  SurfacePtr load_surface(std::string_view path, int width = 0, int height = 0, const AssetUse& use = {});

  // Forgets every cached texture; the next request rasterises again at the new size.
  // The host calls this when the screen size changes.
  void clear();
  // Drops entries not asked for during the last `frames` calls of next_frame().
  void next_frame();
  void trim(int frames);
  // Cached pictures are dropped, least recently used first, while their pixels come
  // to more than the budget; those asked for in the current frame stay.
  static constexpr size_t kDefaultBudgetBytes = size_t{16} << 20;
  void set_budget(size_t bytes) { budget_ = bytes; }
  size_t budget() const { return budget_; }
  void trim_to_budget();

  struct Stats {
    uint64_t rasterised = 0;  // SVG rasterisations so far
    uint64_t loaded = 0;      // raster image loads so far
    uint64_t hits = 0;
    size_t entries = 0;
    size_t bytes = 0;  // pixels of the cached pictures, 4 bytes each
  };
  Stats stats() const;

 private:
  struct Entry {
    TexturePtr texture;
    uint64_t last_used = 0;
  };
  static size_t bytes_of(const Entry& e) {
    return e.texture ? size_t(e.texture->width()) * size_t(e.texture->height()) * 4 : 0;
  }
  void insert(const std::string& key, TexturePtr t);
  void erase_entry(std::unordered_map<std::string, Entry>::iterator it);
  TexturePtr make(SDL_Surface* s);
  TexturePtr lookup(const std::string& key);
  // The file's bytes, read once through SDL's RWops.
  const std::string& read_source(std::string_view path, const AssetUse& use);
  std::filesystem::path full_path(std::string_view path) const;

  SDL_Renderer* renderer_;
  std::filesystem::path assets_dir_;
  std::shared_ptr<bool> renderer_alive_;
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::string, Vec2> natural_sizes_;
  std::unordered_map<std::string, bool> uniform_;
  std::unordered_map<std::string, std::string> sources_;
  uint64_t frame_ = 0;
  size_t bytes_ = 0;
  size_t budget_ = kDefaultBudgetBytes;
  Stats stats_;
};

}  // namespace mnau::platform
