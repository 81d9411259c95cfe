#pragma once
// CanvasRenderer: draws the interface canvases as an overlay pass of the Renderer, in
// sorting order, each tree in hierarchy order (later siblings on top), with masks as
// clip rectangles. World renderers (sprites, particles) under a canvas are drawn in the
// same walk, in canvas space. Text runs are rasterised once per font and size and kept
// while they are drawn.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/engine/engine.h"
#include "platform/render/texture.h"

namespace mnau::platform {

class Canvas;
class DrawContext;
class Node;
class Renderer;
class UiPainter;

class CanvasRenderer : public EngineModule {
 public:
  // After the world and the renderer's own passes of lower order.
  static constexpr int kPassOrder = 100;

  CanvasRenderer(Engine& engine, Renderer& renderer);
  ~CanvasRenderer() override;

  void draw(DrawContext& ctx);

  struct Stats {
    uint64_t text_rasterised = 0;  // text runs rendered to textures so far
    size_t text_entries = 0;
  };
  Stats stats() const;

 private:
  friend class RendererPainter;
  TexturePtr text_texture(DrawContext& ctx, const std::string& key, std::string_view text, struct FontKey font);
  void draw_node(Node& n, UiPainter& painter, DrawContext& ctx, const Canvas& canvas);
  void draw_fps(UiPainter& painter, DrawContext& ctx);

  Engine& engine_;
  Renderer& renderer_;
  int pass_id_ = 0;
  struct TextEntry {
    TexturePtr texture;
    uint64_t last_used = 0;
  };
  std::unordered_map<std::string, TextEntry> texts_;
  uint64_t frame_ = 0;
  uint64_t text_rasterised_ = 0;
};

}  // namespace mnau::platform
