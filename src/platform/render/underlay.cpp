#include "platform/render/underlay.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace mnau::platform {

namespace {
// Fewer unchanged calls than this are not worth a picture of the whole screen.
constexpr size_t kMinCalls = 3;
// A picture used this many frames paid for itself.
constexpr int kPaidFrames = 60;
}  // namespace

Underlay::~Underlay() {
  if (texture_) SDL_DestroyTexture(texture_);
}

Underlay::Plan Underlay::plan(std::span<const DrawContext::Record> frame, size_t first_change, int width,
                              int height) {
  if (calls_ > 0) {
    bool same = width == width_ && height == height_ && frame.size() >= calls_;
    for (size_t i = 0; same && i < calls_; ++i) same = frame[i].hash == hashes_[i];
    if (same) {
      ++used_;
      return Plan::kUse;
    }
    drop();
  }
  run_calls_ = run_ == 0 ? first_change : std::min(run_calls_, first_change);
  if (++run_ < patience_ || run_calls_ < kMinCalls) return Plan::kNone;
  if (!texture_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture_) return Plan::kNone;
    // Copied 1:1 over what is there.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    width_ = width;
    height_ = height;
  }
  calls_ = run_calls_;
  hashes_.resize(calls_);
  for (size_t i = 0; i < calls_; ++i) hashes_[i] = frame[i].hash;
  used_ = 0;
  run_ = 0;
  return Plan::kMake;
}

void Underlay::copy(const RectF& box) const {
  // Whole pixels around the box: the frame's clip cuts it to the box.
  int x0 = static_cast<int>(std::floor(box.x)), y0 = static_cast<int>(std::floor(box.y));
  int x1 = static_cast<int>(std::ceil(box.x + box.w)), y1 = static_cast<int>(std::ceil(box.y + box.h));
  SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
  SDL_RenderCopy(renderer_, texture_, &r, &r);
}

void Underlay::drop() {
  if (calls_ > 0) patience_ = used_ < kPaidFrames ? std::min(2 * patience_, kMaxPatience) : kPatience;
  calls_ = 0;
  hashes_.clear();
  // The screen-sized texture goes with the picture: a window at rest holds none.
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
}

void Underlay::forget() {
  drop();
  run_ = 0;
}

}  // namespace mnau::platform
