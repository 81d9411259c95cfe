#pragma once
// A picture of the start of a frame that stays the same while its end changes: the
// backdrops, the level and the cat under a stroke being drawn. A box drawn again copies
// its part of the picture and then draws only the later calls, instead of drawing every
// layer under the change again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/draw_context.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace mnau::platform {

class Underlay {
 public:
  explicit Underlay(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~Underlay();
  Underlay(const Underlay&) = delete;
  Underlay& operator=(const Underlay&) = delete;

  enum class Plan {
    kNone,  // draw the boxes whole
    kUse,   // the picture stands for the frame's first calls()
    kMake,  // draw the frame's first calls() into texture() now, then use it
  };
  // For a frame drawn in boxes, `width` x `height`, whose first `first_change` calls are
  // those of the frame before. A picture is made once enough frames in a row kept the
  // same start, and used while the frame starts with the calls it holds.
  Plan plan(std::span<const DrawContext::Record> frame, size_t first_change, int width, int height);
  size_t calls() const { return calls_; }
  SDL_Texture* texture() const { return texture_; }
  // Copies its part of the picture into the current target, replacing what is there.
  void copy(const RectF& box) const;
  // Forgets the picture and the frames seen (a whole frame, a frame drawn wrongly).
  void forget();
  // The renderer was destroyed, and its textures with it.
  void renderer_gone() { texture_ = nullptr; }

 private:
  void drop();

  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
  size_t calls_ = 0;
  std::vector<uint64_t> hashes_;
  // Frames in a row without a picture, and the fewest unchanged calls at their start.
  int run_ = 0;
  size_t run_calls_ = 0;
  // Frames needed in a row before a picture is made; doubles when one is dropped soon
  // after it was made, so a scene whose start keeps changing does not pay for pictures.
  int patience_ = kPatience;
  int used_ = 0;  // frames drawn with the current picture
  static constexpr int kPatience = 10;
  static constexpr int kMaxPatience = 320;
};

}  // namespace mnau::platform
