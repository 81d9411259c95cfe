#include "platform/ui/canvas_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/engine/content_error.h"
#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/render/draw_context.h"
#include "platform/render/render_host.h"
#include "platform/render/renderer.h"
#include "platform/render/world_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/fps_counter.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_painter.h"

namespace mnau::platform {
namespace {


// Art is rasterised at sizes on a ladder of quarter octaves (rounded up), so that a
// scale pulse reuses a few rasterisations instead of making one per frame.
int ladder_up(float px) {
  if (px <= 16) return std::max(1, static_cast<int>(std::ceil(px)));
  float step = std::exp2(std::ceil(std::log2(px) * 4) / 4);
  return static_cast<int>(std::ceil(step - 1e-3f));
}

bool axis_aligned(const ScreenQuad& q) {
  const float e = 0.01f;
  return std::fabs(q.corners[0].x - q.corners[1].x) < e && std::fabs(q.corners[2].x - q.corners[3].x) < e &&
         std::fabs(q.corners[1].y - q.corners[2].y) < e && std::fabs(q.corners[0].y - q.corners[3].y) < e &&
         q.corners[2].x > q.corners[1].x && q.corners[0].y > q.corners[1].y;
}

// Texture corners in the order DrawContext wants: top left, top right, bottom right,
// bottom left (ScreenQuad runs bottom left, top left, top right, bottom right).
std::array<Vec2, 4> texture_corners(const ScreenQuad& q) {
  return {q.corners[1], q.corners[2], q.corners[3], q.corners[0]};
}

RectF to_rectf(const Rect& r) { return {r.min.x, r.min.y, r.size.x, r.size.y}; }

}  // namespace

// --- atlas ---

const AtlasPages::Entry* AtlasPages::find(const std::string& key, uint64_t frame) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  Page& p = pages_[static_cast<size_t>(it->second.page)];
  if (p.generation != it->second.generation) {
    entries_.erase(it);  // its page was emptied since
    return nullptr;
  }
  p.last_used = frame;
  return &it->second;
}

bool AtlasPages::place(Page& p, int w, int h, int& x, int& y) {
  for (Shelf& s : p.shelves)
    if (h <= s.height && h * 4 >= s.height * 3 && s.x + w <= kPageSize) {
      x = s.x;
      y = s.y;
      s.x += w;
      return true;
    }
  if (p.next_y + h > kPageSize) return false;
  p.shelves.push_back({p.next_y, h, w});
  x = 0;
  y = p.next_y;
  p.next_y += h;
  return true;
}

AtlasPages::~AtlasPages() = default;

const AtlasPages::Entry* AtlasPages::add(const std::string& key, SDL_Surface* src, uint64_t frame) {
  if (!src || src->w <= 0 || src->h <= 0 || src->w > kMaxEntry || src->h > kMaxEntry) return nullptr;
  // A transparent border keeps neighbours out of the filtered edge pixels.
  int w = src->w + 2, h = src->h + 2;
  int x = 0, y = 0, page = -1;
  for (size_t i = 0; i < pages_.size() && page < 0; ++i)
    if (place(pages_[i], w, h, x, y)) page = static_cast<int>(i);
  if (page < 0 && static_cast<int>(pages_.size()) < kMaxPages) {
    Page p;
    // Only what is placed on the page is ever sent: a whole blank page would be 1 MB
    // uploaded in the frame that first needs it.
    p.texture = textures_.create_for_updates(kPageSize, kPageSize);
    if (!p.texture) return nullptr;
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_QueryTexture(p.texture->sdl(), &format, nullptr, nullptr, nullptr);
    p.format = format;
    pages_.push_back(std::move(p));
    if (place(pages_.back(), w, h, x, y)) page = static_cast<int>(pages_.size()) - 1;
  }
  if (page < 0) {
    // Every page is full: empty the one used longest ago.
    size_t oldest = 0;
    for (size_t i = 1; i < pages_.size(); ++i)
      if (pages_[i].last_used < pages_[oldest].last_used) oldest = i;
    Page& p = pages_[oldest];
    p.shelves.clear();
    p.next_y = 0;
    ++p.generation;
    ++resets_;
    if (!place(p, w, h, x, y)) return nullptr;
    page = static_cast<int>(oldest);
  }
  Page& p = pages_[static_cast<size_t>(page)];
  SurfacePtr pixels(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, p.format));
  if (!pixels) return nullptr;
  SDL_FillRect(pixels.get(), nullptr, 0);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  SDL_Rect at{1, 1, src->w, src->h};
  SDL_BlitSurface(src, nullptr, pixels.get(), &at);
  p.pending.push_back({x, y, std::move(pixels)});
  p.last_used = frame;
  const float k = 1.0f / kPageSize;
  Entry e;
  e.page = page;
  e.generation = p.generation;
  e.u0 = (x + 1) * k;
  e.v0 = (y + 1) * k;
  e.u1 = (x + 1 + src->w) * k;
  e.v1 = (y + 1 + src->h) * k;
  e.width = src->w;
  e.height = src->h;
  return &(entries_[key] = e);
}

void AtlasPages::upload() {
  for (Page& p : pages_) {
    // In the order added: on a page emptied meanwhile, a later entry covers an earlier one.
    for (const Pending& u : p.pending) {
      SDL_Rect r{u.x, u.y, u.pixels->w, u.pixels->h};
      SDL_UpdateTexture(p.texture->sdl(), &r, u.pixels->pixels, u.pixels->pitch);
    }
    p.pending.clear();
  }
}

// --- painter ---

class RendererPainter : public UiPainter {
 public:
  RendererPainter(CanvasRenderer& owner, DrawContext& ctx) : owner_(owner), ctx_(ctx) {}
  ~RendererPainter() override { flush(); }

  // Preparing: a walk that only makes sure the text and icons about to be drawn are on
  // the atlas, so their pixels go to the textures in one update before any drawing.
  bool preparing = false;
  // Prefetching (with preparing): a walk that only asks for the pictures ahead and
  // keeps them, wherever they are.
  bool prefetching = false;
  // Prefetching a part not shown yet (from hidden_root, shown or not): nodes active
  // themselves count as shown.
  bool hidden_too = false;
  const Node* hidden_root = nullptr;
  // Drawing that also prepares: a dry run draws nothing, so one walk can do both.
  bool preparing_too = false;

  void flush() {
    if (!vertices_.empty()) ctx_.draw_geometry(texture_, vertices_, indices_);
    vertices_.clear();
    indices_.clear();
    texture_ = nullptr;
  }

  void draw_rect(const ScreenQuad& q, Color c) override {
    if (preparing) return;
    flush();
    // On the GPU a plain quad mixes better with the text's triangle lists than SDL's
    // own rectangle fill; the software renderer is faster with the fill.
    if (axis_aligned(q) && !owner_.renderer_.host().accelerated())
      ctx_.fill_rect(to_rectf(q.bounds()), c);
    else
      ctx_.fill_quad({q.corners[0], q.corners[1], q.corners[2], q.corners[3]}, c);
  }

  void draw_picture(const std::string& path, Vec2 pixels, const ScreenQuad& q, Rect uv, Color c) override {
    if (c.a <= 0 || (preparing && !prefetching) || (!prefetching && off_screen(q))) return;
    if (!prefetching) flush();
    Vec2 natural = natural_or_zero(path);
    if (natural.x <= 0 || natural.y <= 0) return;
    int w = 0, h = 0;
    if (is_svg(path)) {
      // Keep the drawing's aspect; the larger side picks the ladder step.
      float big = std::max(pixels.x, pixels.y);
      if (big <= 0) return;
      // A plain tint stretched over the screen is the same picture at its own size.
      float target = big;
      if (big > std::max(natural.x, natural.y) && ctx_.textures().is_uniform_svg(path))
        target = std::max(natural.x, natural.y);
      float scale = static_cast<float>(ladder_up(std::min(target, static_cast<float>(TextureCache::kMaxArtPixels)))) / big;
      w = std::max(1, static_cast<int>(std::lround(pixels.x * scale)));
      h = std::max(1, static_cast<int>(std::lround(pixels.y * scale)));
    }
    if (prefetching) {
      // Raster images (thumbnails) have prefetches of their own, by page.
      if (is_svg(path)) ctx_.textures().prefetch(path, w, h, true);
      return;
    }
    TexturePtr t;
    try {
      t = ctx_.textures().art(path, w, h, AssetUse{"", "Image.sprite", nullptr});
    } catch (const ContentError& e) {
      report(path, e.what());
      return;
    }
    if (!t) return;
    RectF src{uv.min.x, uv.min.y, uv.size.x, uv.size.y};
    if (axis_aligned(q))
      ctx_.draw_texture(*t, src, to_rectf(q.bounds()), 0, c);
    else
      ctx_.draw_texture_quad(*t, src, texture_corners(q), c);
  }

  std::optional<Vec2> picture_size(const std::string& path) override {
    Vec2 n = natural_or_zero(path);
    if (n.x <= 0 || n.y <= 0) return std::nullopt;
    return n;
  }

  void draw_text(std::string_view text, FontKey font, const ScreenQuad& q, Color c) override {
    if (prefetching || c.a <= 0 || text.empty() || off_screen(q)) return;
    std::string key = "t";
    key += static_cast<char>('0' + static_cast<int>(font.style) * 2 + (font.italic ? 1 : 0));
    key += std::to_string(font.px);
    key += ':';
    key.append(text);
    draw_entry(key, q, c, [&]() -> SDL_Surface* {
      TTF_Font* f = Fonts::global().font(font);
      if (!f) return nullptr;
      std::string s(text);
      return TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
    }, true);
  }

  void draw_icon(const std::string& path, int side, const ScreenQuad& q, Color c) override {
    if (prefetching || c.a <= 0 || side <= 0 || off_screen(q)) return;
    std::string key = "i" + std::to_string(side) + ":" + path;
    draw_entry(key, q, c, [&]() -> SDL_Surface* {
      try {
        bool svg = is_svg(path);
        return ctx_.textures().load_surface(path, svg ? side : 0, svg ? side : 0, AssetUse{"", "Label.icon_sheet", nullptr})
            .release();
      } catch (const ContentError& e) {
        report(path, e.what());
        return nullptr;
      }
    }, false);
  }

  void push_clip(const Rect& r) override {
    if (preparing) return;
    flush();
    ctx_.push_clip(to_rectf(r));
  }
  void pop_clip() override {
    if (preparing) return;
    flush();
    ctx_.pop_clip();
  }

 private:
  // Draws a cached picture: from the atlas when it fits there, else from a texture of
  // its own. Text keeps its rasterised aspect: its height fills the quad's.
  template <class Make>
  void draw_entry(const std::string& key, const ScreenQuad& q, Color c, Make make, bool keep_aspect) {
    CanvasRenderer& o = owner_;
    if (o.failed_.count(key)) return;
    const AtlasPages::Entry* e = o.atlas_->find(key, o.frame_);
    TexturePtr single;
    if (!e) {
      // New pictures first get a texture of their own: writing into an atlas page that
      // the GPU may still be reading makes it wait. What stays on screen for a few
      // frames moves to the atlas in the one update before drawing.
      auto it = o.singles_.find(key);
      if (it == o.singles_.end()) {
        SurfacePtr s(make());
        if (!s) {
          o.failed_.insert(key);
          return;
        }
        ++o.rasterised_;
        TexturePtr t = ctx_.textures().from_surface(s.get());
        if (!t) {
          o.failed_.insert(key);
          return;
        }
        it = o.singles_.emplace(key, CanvasRenderer::Single{t, std::move(s), o.frame_, 1}).first;
      } else if (it->second.last_used != o.frame_) {
        it->second.last_used = o.frame_;
        ++it->second.frames_seen;
      }
      if ((preparing || preparing_too) && it->second.frames_seen >= CanvasRenderer::kPromoteAfterFrames &&
          it->second.surface) {
        e = o.atlas_->add(key, it->second.surface.get(), o.frame_);
        if (e)
          o.singles_.erase(it);
        else
          it->second.surface.reset();  // too large for the atlas: stays on its own
      }
      if (!e) single = o.singles_.at(key).texture;
    }
    if (preparing) return;
    int w = e ? e->width : single->width(), h = e ? e->height : single->height();
    // Corners in texture order: top left, top right, bottom right, bottom left.
    Vec2 tl = q.corners[1], tr = q.corners[2], br = q.corners[3], bl = q.corners[0];
    if (keep_aspect) {
      float qh = Vec2::distance(tl, bl), qw = Vec2::distance(tl, tr);
      if (qw <= 0 || qh <= 0) return;
      float f = (static_cast<float>(w) * qh / static_cast<float>(h)) / qw;
      tr = tl + (tr - tl) * f;
      br = bl + (br - bl) * f;
    }
    if (single) {
      flush();
      ctx_.draw_texture_quad(*single, {0, 0, 1, 1}, {tl, tr, br, bl}, c);
      return;
    }
    const Texture* page = o.atlas_->page(e->page);
    if (page != texture_) flush();
    texture_ = page;
    int base = static_cast<int>(vertices_.size());
    vertices_.emplace_back(tl, c, Vec2{e->u0, e->v0});
    vertices_.emplace_back(tr, c, Vec2{e->u1, e->v0});
    vertices_.emplace_back(br, c, Vec2{e->u1, e->v1});
    vertices_.emplace_back(bl, c, Vec2{e->u0, e->v1});
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }

  // Nothing of it shows: not worth a raster (a panel waiting out of view).
  bool off_screen(const ScreenQuad& q) const {
    Rect b = q.bounds();
    Vec2 s = ctx_.screen_size();
    return b.max().x < 0 || b.max().y < 0 || b.min.x > s.x || b.min.y > s.y;
  }
  static bool is_svg(const std::string& p) {
    return p.size() >= 4 && (p.ends_with(".svg") || p.ends_with(".SVG"));
  }
  Vec2 natural_or_zero(const std::string& path) {
    try {
      return ctx_.textures().natural_size(path, AssetUse{"", "Image.sprite", nullptr});
    } catch (const ContentError& e) {
      report(path, e.what());
      return {};
    }
  }
  void report(const std::string& path, const std::string& what) {
    static std::set<std::string> reported;
    if (reported.insert(path).second) log::error(what);
  }
  CanvasRenderer& owner_;
  DrawContext& ctx_;
  const Texture* texture_ = nullptr;
  std::vector<Vertex> vertices_;
  std::vector<int> indices_;
};

CanvasRenderer::CanvasRenderer(Engine& engine, Renderer& renderer)
    : engine_(engine), renderer_(renderer), atlas_(std::make_unique<AtlasPages>(renderer.textures())) {
  Fonts::global().set_assets_dir(engine.config().assets_dir);
  pass_id_ = renderer_.add_pass(kPassOrder, [this](DrawContext& ctx) { draw(ctx); });
  // The world pass leaves interface trees to this pass.
  renderer_.set_overlay_root_test([](const Node& n) { return n.get_component<Canvas>() != nullptr; });
  // Text drawn with a renderer the host replaced is made again for the new one.
  renderer_listener_ = renderer_.host().add_renderer_listener([this] {
    atlas_ = std::make_unique<AtlasPages>(renderer_.textures());
    singles_.clear();
  });
}

CanvasRenderer::~CanvasRenderer() {
  renderer_.host().remove_renderer_listener(renderer_listener_);
  renderer_.remove_pass(pass_id_);
  renderer_.set_overlay_root_test(nullptr);
}

CanvasRenderer::Stats CanvasRenderer::stats() const {
  return {rasterised_, atlas_->entries(), atlas_->page_count(), atlas_->resets()};
}

void CanvasRenderer::draw_node(Node& n, RendererPainter& painter, DrawContext& ctx, const Canvas& canvas) {
  if (painter.hidden_too ? !n.active_self() && &n != painter.hidden_root : !n.active_in_hierarchy()) return;
  bool clipped = false;
  if (auto* m = n.get_component<RectMask>(); m && m->enabled()) {
    UiPlacement p = UiLayout::placement(n);
    painter.push_clip(p.quad(p.rect).bounds());
    clipped = true;
  }
  bool placed = false;
  UiPlacement p;
  for (const auto& c : n.components()) {
    if (!c->enabled() || c->destroy_pending()) continue;
    if (auto* g = component_as<Graphic>(c.get())) {
      if (!placed) {
        p = UiLayout::placement(n);
        placed = true;
      }
      g->draw(painter, p);
    } else if (auto* r = component_as<WorldRenderer>(c.get()); r && r->visible && !painter.preparing) {
      // Node world space under a screen canvas is canvas space: pixels, y up.
      painter.flush();
      View v;
      v.to_screen = {1, 0, 0, -1, 0, canvas.screen_size().y};
      v.pixels_per_unit = 1;
      ctx.set_view(v);
      r->draw(ctx);
    }
  }
  for (size_t i = 0; i < n.child_count(); ++i) draw_node(*n.child(i), painter, ctx, canvas);
  if (clipped) painter.pop_clip();
}

void CanvasRenderer::draw_fps(UiPainter& painter, DrawContext& ctx) {
  Vec2 screen = ctx.screen_size();
  float y = 0;
  for (FpsCounter* f : FpsCounter::drawn_by_itself(&engine_)) {
    float scale = screen.y > 0 ? screen.y / 1080.0f : 1;
    FontKey key{FontStyle::bold, std::max(6, static_cast<int>(std::lround(f->font_size * scale))), false};
    FontMetrics m = Fonts::global().metrics(key);
    float w = static_cast<float>(Fonts::global().measure(key, f->text()));
    float pad = 8 * scale;
    float h = static_cast<float>(m.ascent + m.descent);
    ScreenQuad back;
    back.corners[0] = {pad, pad * 2 + y + h};
    back.corners[1] = {pad, pad + y};
    back.corners[2] = {pad * 3 + w, pad + y};
    back.corners[3] = {pad * 3 + w, pad * 2 + y + h};
    painter.draw_rect(back, Color{0, 0, 0, 0.45f});
    ScreenQuad q;
    float x0 = 2 * pad, y0 = pad * 1.5f + y;
    q.corners[0] = {x0, y0 + h};
    q.corners[1] = {x0, y0};
    q.corners[2] = {x0 + w, y0};
    q.corners[3] = {x0 + w, y0 + h};
    painter.draw_text(f->text(), key, q, f->color);
    y += h + 2 * pad;
  }
}

void CanvasRenderer::prefetch(Node& root, bool hidden_too) {
  if (renderer_.textures().background()) prefetch_roots_.push_back({Ref<Node>(&root), hidden_too});
}

void CanvasRenderer::prefetch_pictures(DrawContext& ctx) {
  if (prefetch_roots_.empty()) return;
  RendererPainter painter(*this, ctx);
  painter.preparing = painter.prefetching = true;
  for (const PrefetchRoot& root : prefetch_roots_) {
    const Canvas* canvas = nullptr;
    for (Node* n = root.node.get(); n && !canvas; n = n->parent()) canvas = n->get_component<Canvas>();
    if (!canvas) continue;
    if (root.hidden_too) UiLayout::layout_hidden(*root.node);
    painter.hidden_too = root.hidden_too;
    painter.hidden_root = root.node.get();
    draw_node(*root.node, painter, ctx, *canvas);
  }
  prefetch_roots_.clear();
}

void CanvasRenderer::draw(DrawContext& ctx) {
  frame_ = engine_.time().frame_count();
  Vec2 screen = ctx.screen_size();
  {
    RendererPainter painter(*this, ctx);
    auto canvases = Canvas::root_canvases(&engine_);
    if (renderer_.scene_serial() != laid_out_serial_ || screen != laid_out_screen_) {
      for (Canvas* c : canvases) c->layout(screen);
      laid_out_serial_ = renderer_.scene_serial();
      laid_out_screen_ = screen;
    }
    // The boxes of a frame drawn again after its first pass find the atlas ready.
    const bool prepare = renderer_.scene_serial() != prepared_serial_;
    prepared_serial_ = renderer_.scene_serial();
    if (prepare && !ctx.dry_run()) {
      painter.preparing = true;
      for (Canvas* c : canvases) draw_node(c->node(), painter, ctx, *c);
      draw_fps(painter, ctx);
      atlas_->upload();
      painter.preparing = false;
    }
    painter.preparing_too = prepare && ctx.dry_run();
    for (Canvas* c : canvases) draw_node(c->node(), painter, ctx, *c);
    draw_fps(painter, ctx);
    if (painter.preparing_too) atlas_->upload();
  }
  prefetch_pictures(ctx);
  // Pictures of their own not drawn this frame go (a counting label makes one a frame);
  // what failed is tried again now and then.
  std::erase_if(singles_, [&](const auto& kv) { return kv.second.last_used != frame_; });
  if (frame_ % 120 == 0) failed_.clear();
}

}  // namespace mnau::platform
