#pragma once
// CanvasRenderer: draws the interface canvases as an overlay pass of the Renderer, in
// sorting order, each tree in hierarchy order (later siblings on top), with masks as
// clip rectangles. World renderers (sprites, particles) under a canvas are drawn in the
// same walk, in canvas space.
//
// Text runs and text icons are rasterised once per font and size; what stays on screen
// goes into a few atlas pages, and the quads of consecutive labels go to the renderer
// as one triangle list: switching textures is what costs most on the GPU, not letters.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/texture.h"

struct SDL_Surface;

namespace mnau::platform {

class Canvas;
class DrawContext;
class Node;
class Renderer;
class UiPainter;

// Pictures packed into a few large textures, on shelves. When every page is full the
// page used longest ago is emptied and refilled on demand.
class AtlasPages {
 public:
  // A screen puts a few labels here (the menu two, some 0.05 megapixels): a page of
  // 1024 x 1024 was a 4 MB texture for them. Sixteen pages of 512 hold as much as
  // four of 1024 did.
  static constexpr int kPageSize = 512;
  static constexpr int kMaxPages = 16;
  // Pictures larger than this (either side) get a texture of their own.
  static constexpr int kMaxEntry = 384;

  struct Entry {
    int page = -1;
    uint64_t generation = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int width = 0, height = 0;
  };

  explicit AtlasPages(TextureCache& textures) : textures_(textures) {}
  ~AtlasPages();
  AtlasPages(const AtlasPages&) = delete;
  AtlasPages& operator=(const AtlasPages&) = delete;
  // The entry for a key if it is still on its page.
  const Entry* find(const std::string& key, uint64_t frame);
  // Places the surface on a page (nullptr when it cannot be placed); the page's texture
  // gets its pixels at the next upload.
  const Entry* add(const std::string& key, SDL_Surface* surface, uint64_t frame);
  // Sends the entries added since the last upload to their pages' textures.
  void upload();
  const Texture* page(int i) const { return pages_[static_cast<size_t>(i)].texture.get(); }
  int page_count() const { return static_cast<int>(pages_.size()); }
  size_t entries() const { return entries_.size(); }
  uint64_t resets() const { return resets_; }

 private:
  struct Shelf {
    int y, height, x;
  };
  // An entry's pixels with their border, until the next upload. The texture is the only
  // full copy of a page: a page's pixels kept on this side were 4 MB each for ever.
  struct Pending {
    int x = 0, y = 0;
    SurfacePtr pixels;
  };
  struct Page {
    TexturePtr texture;
    uint32_t format = 0;  // the texture's pixel format
    std::vector<Pending> pending;
    std::vector<Shelf> shelves;
    int next_y = 0;
    uint64_t generation = 1;
    uint64_t last_used = 0;
  };
  bool place(Page& p, int w, int h, int& x, int& y);
  TextureCache& textures_;
  std::vector<Page> pages_;
  std::unordered_map<std::string, Entry> entries_;
  uint64_t resets_ = 0;
};

class CanvasRenderer : public EngineModule {
 public:
  // After the world and the renderer's own passes of lower order.
  static constexpr int kPassOrder = 100;

  CanvasRenderer(Engine& engine, Renderer& renderer);
  ~CanvasRenderer() override;

  void draw(DrawContext& ctx);

  // For a panel that must open in one frame: has the SVG pictures of the subtree's
  // active nodes made ahead and kept whatever the cache's budget, at the sizes they are
  // laid out at, on screen or not (a panel waiting out of view). Only where pictures are
  // made in the background (a window); the walk follows the next frame's drawing.
  // hidden_too: a part not shown yet (the root inactive or under an inactive parent),
  // laid out as it will be when shown: the root and every node in it active itself.
  void prefetch(Node& root, bool hidden_too = false);

  struct Stats {
    uint64_t text_rasterised = 0;  // text runs and icons rendered so far
    size_t atlas_entries = 0;
    int atlas_pages = 0;
    uint64_t atlas_resets = 0;
  };
  Stats stats() const;

 private:
  friend class RendererPainter;
  void draw_node(Node& n, class RendererPainter& painter, DrawContext& ctx, const Canvas& canvas);
  void draw_fps(UiPainter& painter, DrawContext& ctx);

  void prefetch_pictures(DrawContext& ctx);

  Engine& engine_;
  Renderer& renderer_;
  int pass_id_ = 0;
  int renderer_listener_ = 0;
  struct PrefetchRoot {
    Ref<Node> node;
    bool hidden_too = false;
  };
  std::vector<PrefetchRoot> prefetch_roots_;  // to walk after the next frame's drawing
  uint64_t prepared_serial_ = ~0ull;
  uint64_t laid_out_serial_ = ~uint64_t{0};
  Vec2 laid_out_screen_{};
  std::unique_ptr<AtlasPages> atlas_;
  // Text and icons first drawn from textures of their own (with the pixels kept for the
  // atlas), and what could not be drawn at all.
  static constexpr int kPromoteAfterFrames = 3;
  struct Single {
    TexturePtr texture;
    SurfacePtr surface;  // empty once it is known not to fit the atlas
    uint64_t last_used = 0;
    int frames_seen = 0;
  };
  std::unordered_map<std::string, Single> singles_;
  std::unordered_set<std::string> failed_;
  uint64_t frame_ = 0;
  uint64_t rasterised_ = 0;
};

}  // namespace mnau::platform
