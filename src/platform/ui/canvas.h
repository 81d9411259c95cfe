#pragma once
// Canvas: the root of an interface tree, drawn on top of the world. Its layout size is
// the reference resolution scaled to the screen, like a phone game's canvas scaler:
// with the default match of 0.5 the scale is the geometric mean of the width and height
// ratios, so a wide phone gains a little room at the sides and a 4:3 tablet a little
// above and below, and nothing designed for 1920x1080 falls far off either.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/ui/rect_transform.h"

namespace mnau::platform {

class Engine;

enum class CanvasScaleMode { scale_with_screen_size, constant_pixel_size };

class Canvas : public Component, public PointerPassive {
  MNAU_COMPONENT(Canvas)
 public:
  CanvasScaleMode scale_mode = CanvasScaleMode::scale_with_screen_size;
  Vec2 reference_resolution{1920, 1080};
  // 0: scale by the width ratio, 1: by the height ratio, between: blended on a log scale.
  float match_width_or_height = 0.5f;
  float scale_factor = 1;  // constant_pixel_size only
  // Higher orders draw later (on top) and are hit first.
  int sorting_order = 0;

  static void describe(FieldTable<Canvas>& t);

  // The scale for a screen of this size in pixels: pixels per reference unit.
  float scale_for(Vec2 screen) const;
  // Results of the last layout: pixels per unit and the screen size it used.
  float scale() const { return scale_; }
  Vec2 screen_size() const { return screen_; }
  // Layout size in reference units (screen / scale).
  Vec2 size() const { return screen_ / (scale_ > 0 ? scale_ : 1); }
  // A canvas below another canvas is laid out and drawn as part of that one.
  bool is_root() const;
  // Canvas space (pixels, y up, origin bottom left) to screen pixels (y down) and back.
  Vec2 to_screen(Vec2 canvas_point) const { return {canvas_point.x, screen_.y - canvas_point.y}; }
  Vec2 from_screen(Vec2 screen_point) const { return {screen_point.x, screen_.y - screen_point.y}; }

  // Enabled root canvases of this engine, in drawing order (lowest sorting order first;
  // equal orders in the order they were enabled).
  static std::vector<Canvas*> root_canvases(const Engine* engine);

  // Lays out this canvas's tree for a screen of this size (pixels).
  void layout(Vec2 screen);

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  friend class UiLayout;
  float scale_ = 1;
  Vec2 screen_{1920, 1080};
  uint64_t enable_sequence_ = 0;
};

// Where an interface node stands after layout: its matrix to canvas space, its rectangle
// in its own space and the canvas it belongs to. Nodes without a RectTransform behave as
// a rectangle stretched over the parent's, placed by their local position.
struct UiPlacement {
  Affine2 to_canvas;
  Rect rect;
  Canvas* canvas = nullptr;

  // A rectangle in the node's space as a screen quad, and points both ways.
  ScreenQuad quad(const Rect& local) const;
  Vec2 to_screen(Vec2 local) const;
  Vec2 from_screen(Vec2 screen) const;
  // Pixels per unit of the node's space (canvas scale times the node scales).
  Vec2 pixels_per_unit() const;
};

class UiLayout {
 public:
  // Lays out every enabled root canvas of the engine for its current screen size.
  static void layout_all(Engine& engine);
  static void layout_canvas(Canvas& canvas, Vec2 screen);
  // The placement of a node under a canvas from the last layout (an identity placement
  // for nodes outside any canvas).
  static UiPlacement placement(const Node& node);
  // The root canvas above a node (nullptr outside any canvas).
  static Canvas* root_canvas_of(const Node& node);
  // Lays out a subtree that is not shown yet as it would be when shown: the root (shown
  // or not) under its last laid-out ancestor, and in it every node active itself. For
  // asking ahead for what a panel will draw; the next layout of shown nodes is unchanged.
  static void layout_hidden(Node& root);

 private:
  // hidden_too: children that are active themselves under an inactive parent as well.
  static void layout_children(Node& parent, const Affine2& parent_to_canvas, const Rect& parent_rect,
                              bool hidden_too = false);
  // One node's rectangle and matrix from its parent's; returns the node's rectangle.
  static Rect layout_node(Node& n, Canvas* canvas, const Affine2& parent_to_canvas, const Rect& parent_rect);
};

}  // namespace mnau::platform
