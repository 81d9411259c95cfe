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
#include "platform/render/renderer.h"
#include "platform/render/world_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/fps_counter.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_painter.h"

namespace mnau::platform {
namespace {

constexpr uint64_t kTextKeepFrames = 120;
constexpr size_t kMaxTextEntries = 4000;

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

class RendererPainter : public UiPainter {
 public:
  RendererPainter(CanvasRenderer& owner, DrawContext& ctx) : owner_(owner), ctx_(ctx) {}

  void draw_rect(const ScreenQuad& q, Color c) override {
    if (axis_aligned(q))
      ctx_.fill_rect(to_rectf(q.bounds()), c);
    else
      ctx_.fill_quad({q.corners[0], q.corners[1], q.corners[2], q.corners[3]}, c);
  }

  void draw_picture(const std::string& path, Vec2 pixels, const ScreenQuad& q, Rect uv, Color c) override {
    if (c.a <= 0) return;
    Vec2 natural = natural_or_zero(path);
    if (natural.x <= 0 || natural.y <= 0) return;
    int w = 0, h = 0;
    if (is_svg(path)) {
      // Keep the drawing's aspect; the larger side picks the ladder step.
      float big = std::max(pixels.x, pixels.y);
      if (big <= 0) return;
      float scale = static_cast<float>(ladder_up(std::min(big, static_cast<float>(TextureCache::kMaxArtPixels)))) / big;
      w = std::max(1, static_cast<int>(std::lround(pixels.x * scale)));
      h = std::max(1, static_cast<int>(std::lround(pixels.y * scale)));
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
    if (c.a <= 0 || text.empty()) return;
    std::string key;
    key.reserve(text.size() + 8);
    key += static_cast<char>(static_cast<int>(font.style) * 2 + (font.italic ? 1 : 0));
    key.append(reinterpret_cast<const char*>(&font.px), sizeof font.px);
    key.append(text);
    TexturePtr t = owner_.text_texture(ctx_, key, text, font);
    if (!t) return;
    RectF full{0, 0, 1, 1};
    if (axis_aligned(q)) {
      // The run's own size, placed at the quad's left and baseline band.
      Rect b = q.bounds();
      float sy = b.size.y / static_cast<float>(t->height());
      ctx_.draw_texture(*t, full, {b.min.x, b.min.y, static_cast<float>(t->width()) * sy, b.size.y}, 0, c);
    } else {
      ctx_.draw_texture_quad(*t, full, texture_corners(q), c);
    }
  }

  void push_clip(const Rect& r) override { ctx_.push_clip(to_rectf(r)); }
  void pop_clip() override { ctx_.pop_clip(); }

 private:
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
};

CanvasRenderer::CanvasRenderer(Engine& engine, Renderer& renderer) : engine_(engine), renderer_(renderer) {
  Fonts::global().set_assets_dir(engine.config().assets_dir);
  pass_id_ = renderer_.add_pass(kPassOrder, [this](DrawContext& ctx) { draw(ctx); });
  // The world pass leaves interface trees to this pass.
  renderer_.set_overlay_root_test([](const Node& n) { return n.get_component<Canvas>() != nullptr; });
}

CanvasRenderer::~CanvasRenderer() {
  renderer_.remove_pass(pass_id_);
  renderer_.set_overlay_root_test(nullptr);
}

CanvasRenderer::Stats CanvasRenderer::stats() const { return {text_rasterised_, texts_.size()}; }

TexturePtr CanvasRenderer::text_texture(DrawContext& ctx, const std::string& key, std::string_view text,
                                        FontKey font) {
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.last_used = frame_;
    return it->second.texture;
  }
  TexturePtr tex;
  if (TTF_Font* f = Fonts::global().font(font)) {
    std::string s(text);
    SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (surf) {
      tex = ctx.textures().from_surface(surf);
      SDL_FreeSurface(surf);
      ++text_rasterised_;
    }
  }
  // A run that cannot be drawn is remembered too, so it is not tried every frame.
  texts_[key] = {tex, frame_};
  return tex;
}

void CanvasRenderer::draw_node(Node& n, UiPainter& painter, DrawContext& ctx, const Canvas& canvas) {
  if (!n.active_in_hierarchy()) return;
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
    if (auto* g = dynamic_cast<Graphic*>(c.get())) {
      if (!placed) {
        p = UiLayout::placement(n);
        placed = true;
      }
      g->draw(painter, p);
    } else if (auto* r = dynamic_cast<WorldRenderer*>(c.get()); r && r->visible) {
      // Node world space under a screen canvas is canvas space: pixels, y up.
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
    ctx.fill_rect({pad, pad + y, w + 2 * pad, h + pad}, Color{0, 0, 0, 0.45f});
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

void CanvasRenderer::draw(DrawContext& ctx) {
  frame_ = engine_.time().frame_count();
  Vec2 screen = ctx.screen_size();
  RendererPainter painter(*this, ctx);
  for (Canvas* c : Canvas::root_canvases(&engine_)) {
    c->layout(screen);
    draw_node(c->node(), painter, ctx, *c);
  }
  draw_fps(painter, ctx);
  // Text runs not drawn for a while go; the cache also has a hard cap.
  if (frame_ % 60 == 0 || texts_.size() > kMaxTextEntries) {
    uint64_t keep = texts_.size() > kMaxTextEntries ? 1 : kTextKeepFrames;
    std::erase_if(texts_, [&](const auto& kv) { return frame_ - kv.second.last_used > keep; });
  }
}

}  // namespace mnau::platform
