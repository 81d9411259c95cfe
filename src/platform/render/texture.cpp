#include "platform/render/texture.h"

#include <cmath>
#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/engine/content_error.h"
#include "platform/engine/node.h"

namespace mnau::platform {

void SurfaceDeleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

namespace {
uint64_t next_texture_id = 1;
}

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

[[noreturn]] void fail(std::string_view path, const AssetUse& use, const std::string& problem) {
  std::string where = use.object_path.empty() && use.node ? use.node->path() : use.object_path;
  throw ContentError(std::string(path), where, use.field, problem);
}

// A length attribute of the <svg> element in pixels; 0 when absent or in units we
// cannot turn into pixels (percentages).
float svg_length(std::string_view tag, std::string_view name) {
  size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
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
      for (float& x : v) x = std::strtof(p, &p);
      if (v[2] > 0 && v[3] > 0) {
        // One length given: the other follows the view box's aspect.
        if (w > 0) return {w, w * v[3] / v[2]};
        if (h > 0) return {h * v[2] / v[3], h};
        return {v[2], v[3]};
      }
    }
  }
  return {};
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, std::filesystem::path assets_dir)
    : renderer_(renderer),
      assets_dir_(std::move(assets_dir)),
      renderer_alive_(std::make_shared<bool>(true)) {}

TextureCache::~TextureCache() {
  entries_.clear();
  *renderer_alive_ = false;
}

void TextureCache::set_assets_dir(std::filesystem::path dir) {
  if (dir == assets_dir_) return;
  assets_dir_ = std::move(dir);
  clear();
  natural_sizes_.clear();
  sources_.clear();
}

std::filesystem::path TextureCache::full_path(std::string_view path) const {
  return assets_dir_ / std::string(path);
}

const std::string& TextureCache::read_source(std::string_view path, const AssetUse& use) {
  auto it = sources_.find(std::string(path));
  if (it != sources_.end()) return it->second;
  std::string full = full_path(path).string();
  SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
  if (!rw) fail(path, use, "file not found (" + full + ")");
  std::string data;
  Sint64 size = SDL_RWsize(rw);
  if (size > 0) data.reserve(static_cast<size_t>(size));
  char buf[16384];
  size_t n;
  while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) data.append(buf, n);
  SDL_RWclose(rw);
  return sources_.emplace(std::string(path), std::move(data)).first->second;
}

SurfacePtr TextureCache::load_surface(std::string_view path, int width, int height, const AssetUse& use) {
  if (path.empty()) fail(path, use, "no picture given");
  SDL_RWops* rw = nullptr;
  SDL_Surface* s = nullptr;
  if (is_svg(path)) {
    // SVG sources are small and rasterised again on every size change: keep the bytes.
    const std::string& data = read_source(path, use);
    if (data.empty()) fail(path, use, "the file is empty");
    rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    width = std::clamp(width, 0, kMaxArtPixels);
    height = std::clamp(height, 0, kMaxArtPixels);
    s = IMG_LoadSizedSVG_RW(rw, width, height);
    ++stats_.rasterised;
  } else {
    std::string full = full_path(path).string();
    rw = SDL_RWFromFile(full.c_str(), "rb");
    if (!rw) fail(path, use, "file not found (" + full + ")");
    s = IMG_Load_RW(rw, 0);
    ++stats_.loaded;
  }
  // IMG_LoadSizedSVG_RW leaves the stream open; close it either way.
  if (rw) SDL_RWclose(rw);
  if (!s || s->w <= 0 || s->h <= 0) {
    std::string why = IMG_GetError();
    if (s) SDL_FreeSurface(s);
    fail(path, use, "cannot read the picture" + (why.empty() ? std::string() : " (" + why + ")"));
  }
  return SurfacePtr(s);
}

namespace {
// Sampled on a grid of at most 64 x 64 points: cheap even for a full-screen picture.
Color average_of(SDL_Surface* s) {
  SurfacePtr conv;
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    conv.reset(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!conv) return {};
    s = conv.get();
  }
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  double r = 0, g = 0, b = 0, a = 0;
  int nx = std::min(64, s->w), ny = std::min(64, s->h), n = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      int x = (2 * i + 1) * s->w / (2 * nx), y = (2 * j + 1) * s->h / (2 * ny);
      Uint32 p =
          *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
      double pa = ((p >> 24) & 0xFF) / 255.0;
      r += pa * ((p >> 16) & 0xFF) / 255.0;
      g += pa * ((p >> 8) & 0xFF) / 255.0;
      b += pa * (p & 0xFF) / 255.0;
      a += pa;
      ++n;
    }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (n == 0 || a <= 0) return {1, 1, 1, 0};
  return {static_cast<float>(r / a), static_cast<float>(g / a), static_cast<float>(b / a),
          static_cast<float>(a / n)};
}
}  // namespace

TexturePtr TextureCache::make(SDL_Surface* s) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  auto tex = new Texture(t, s->w, s->h, renderer_alive_);
  tex->average_ = average_of(s);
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

TexturePtr TextureCache::from_surface(SDL_Surface* surface) {
  if (!surface) return nullptr;
  return make(surface);
}

TexturePtr TextureCache::lookup(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  it->second.last_used = frame_;
  ++stats_.hits;
  return it->second.texture;
}

TexturePtr TextureCache::svg(std::string_view path, int width, int height, const AssetUse& use) {
  width = std::clamp(width, 0, kMaxArtPixels);
  height = std::clamp(height, 0, kMaxArtPixels);
  std::string key;
  key.reserve(path.size() + 16);
  key.append(path).append("@").append(std::to_string(width)).append("x").append(std::to_string(height));
  if (auto t = lookup(key)) return t;
  SurfacePtr s = load_surface(path, width, height, use);
  TexturePtr t = make(s.get());
  if (!t) fail(path, use, std::string("cannot make a texture (") + SDL_GetError() + ")");
  insert(key, t);
  return t;
}

bool TextureCache::is_uniform_svg(std::string_view path, const AssetUse& use) {
  std::string key(path);
  if (auto it = uniform_.find(key); it != uniform_.end()) return it->second;
  bool uniform = false;
  Vec2 size = is_svg(path) ? svg_size(path, use) : Vec2{};
  int w = static_cast<int>(std::ceil(size.x)), h = static_cast<int>(std::ceil(size.y));
  if (w > 0 && h > 0 && w <= kUniformProbePixels && h <= kUniformProbePixels) {
    SurfacePtr s = load_surface(path, w, h, use);
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (rgba && SDL_LockSurface(rgba.get()) == 0) {
      const auto* first = static_cast<const uint8_t*>(rgba->pixels);
      uniform = true;
      for (int y = 0; y < rgba->h && uniform; ++y) {
        const auto* row = first + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch);
        for (int x = 0; x < rgba->w && uniform; ++x) uniform = std::memcmp(row + 4 * x, first, 4) == 0;
      }
      SDL_UnlockSurface(rgba.get());
    }
  }
  uniform_[key] = uniform;
  return uniform;
}

TexturePtr TextureCache::image(std::string_view path, const AssetUse& use) {
  std::string key(path);
  if (auto t = lookup(key)) return t;
  SurfacePtr s = load_surface(path, 0, 0, use);
  TexturePtr t = make(s.get());
  if (!t) fail(path, use, std::string("cannot make a texture (") + SDL_GetError() + ")");
  insert(key, t);
  natural_sizes_[key] = {static_cast<float>(s->w), static_cast<float>(s->h)};
  return t;
}

TexturePtr TextureCache::art(std::string_view path, int width, int height, const AssetUse& use) {
  return is_svg(path) ? svg(path, width, height, use) : image(path, use);
}

Vec2 TextureCache::svg_size(std::string_view path, const AssetUse& use) {
  std::string key(path);
  auto it = natural_sizes_.find(key);
  if (it != natural_sizes_.end()) return it->second;
  const std::string& data = read_source(path, use);
  Vec2 size = parse_svg_size(data);
  if (size.x <= 0 || size.y <= 0) {
    // No usable size in the file: rasterise once at its own size to find out.
    SurfacePtr s = load_surface(path, 0, 0, use);
    size = {static_cast<float>(s->w), static_cast<float>(s->h)};
  }
  natural_sizes_[key] = size;
  return size;
}

Vec2 TextureCache::natural_size(std::string_view path, const AssetUse& use) {
  if (is_svg(path)) return svg_size(path, use);
  auto it = natural_sizes_.find(std::string(path));
  if (it != natural_sizes_.end()) return it->second;
  image(path, use);
  return natural_sizes_[std::string(path)];
}

void TextureCache::insert(const std::string& key, TexturePtr t) {
  auto [it, fresh] = entries_.try_emplace(key);
  if (!fresh) bytes_ -= bytes_of(it->second);
  it->second = Entry{std::move(t), frame_};
  bytes_ += bytes_of(it->second);
}

void TextureCache::erase_entry(std::unordered_map<std::string, Entry>::iterator it) {
  bytes_ -= bytes_of(it->second);
  entries_.erase(it);
}

void TextureCache::clear() {
  entries_.clear();
  bytes_ = 0;
}

void TextureCache::trim_to_budget() {
  if (bytes_ <= budget_) return;
  std::vector<std::pair<uint64_t, std::string>> by_age;
  by_age.reserve(entries_.size());
  for (const auto& [key, e] : entries_)
    if (e.last_used != frame_) by_age.emplace_back(e.last_used, key);
  std::sort(by_age.begin(), by_age.end());
  for (const auto& [used, key] : by_age) {
    if (bytes_ <= budget_) break;
    erase_entry(entries_.find(key));
  }
}

void TextureCache::next_frame() { ++frame_; }

void TextureCache::trim(int frames) {
  for (auto it = entries_.begin(); it != entries_.end();)
    if (frame_ - it->second.last_used > static_cast<uint64_t>(frames)) {
      bytes_ -= bytes_of(it->second);
      it = entries_.erase(it);
    } else
      ++it;
}

TextureCache::Stats TextureCache::stats() const {
  Stats s = stats_;
  s.entries = entries_.size();
  s.bytes = bytes_;
  return s;
}

}  // namespace mnau::platform
