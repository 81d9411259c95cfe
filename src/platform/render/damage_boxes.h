#pragma once
// The parts of the screen a frame changed, as a few boxes in whole pixels: the places
// that differ are gathered box by box, and boxes that touch or lie close together are
// merged, so a line drawn at the bottom and the ink bar at the top are drawn again as
// two small boxes rather than one that spans the screen.
#include <vector>

#include "platform/render/draw_context.h"

namespace mnau::platform {

class DamageBoxes {
 public:
  // Boxes that the screen clips them to; at most `max_boxes` are kept (the two whose
  // union grows least are merged until they fit).
  DamageBoxes(float screen_w, float screen_h, int max_boxes = 4);

  // Adds a changed place; grown to whole pixels with a pixel of margin for edges that
  // blend into their neighbours. Nothing for boxes outside the screen or empty.
  void add(const RectF& r);
  const std::vector<RectF>& boxes() const { return boxes_; }
  bool empty() const { return boxes_.empty(); }
  float area() const;

 private:
  void merge_close();
  void merge_to_limit();

  float w_, h_;
  int max_boxes_;
  std::vector<RectF> boxes_;
};

}  // namespace mnau::platform
