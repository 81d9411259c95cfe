// The --draw and --tap arguments: any text is a stroke of finite points within reach of
// the level (a tap: exactly one), or an error naming the bad part.
#include <cmath>
#include <stdexcept>

#include "app/autoplay.h"
#include "fuzz_input.h"

using namespace mnau;

namespace {

void check(const app::Stroke& stroke) {
  if (stroke.empty()) fuzz::fail("a stroke without points was accepted");
  for (platform::Vec2 p : stroke)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > app::kMaxStrokeCoordinate ||
        std::fabs(p.y) > app::kMaxStrokeCoordinate)
      fuzz::fail("a stroke point outside the level was accepted");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::as_text(data, size);
  size_t points = 0;
  try {
    app::Stroke stroke = app::parse_stroke(text);
    check(stroke);
    points = stroke.size();
  } catch (const std::invalid_argument&) {
  }
  try {
    app::Stroke tap = app::parse_tap(text);
    check(tap);
    if (tap.size() != 1 || points != 1) fuzz::fail("a tap is not the one point the same text draws");
  } catch (const std::invalid_argument&) {
    if (points == 1) fuzz::fail("a one-point stroke is refused as a tap");
  }
  return 0;
}
