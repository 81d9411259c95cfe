/*
 * Reads rectangles and sprites from content JSON and picks the pixel size to rasterise art at. A
 * sprite given as an object is put together in a local, its region read by load_rect, and assigned
 * to the target at the end.
 */
#include "platform/render/sprite.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace mnau::platform {

void load_rect(RectF& r, const Json& j, LoadContext& ctx) {
  if (!j.is_array() || j.size() != 4) ctx.fail("expected [x, y, w, h], got " + j.dump());
  for (const auto& v : j)
    if (!v.is_number()) ctx.fail("expected [x, y, w, h], got " + j.dump());
  auto at = [&](size_t i) { return static_cast<float>(content_number(j[i], ctx)); };
  r = {at(0), at(1), at(2), at(3)};
}

void load_sprite(Sprite& s, const Json& j, LoadContext& ctx) {
  if (j.is_null()) {
    s = {};
    return;
  }
  if (j.is_string()) {
    s = {j.get<std::string>(), {0, 0, 1, 1}};
    return;
  }
  if (!j.is_object() || !j.contains("path") || !j["path"].is_string())
    ctx.fail("expected a picture path or {\"path\": ..., \"region\": [x, y, w, h]}, got " + j.dump());
  Sprite out{j["path"].get<std::string>(), {0, 0, 1, 1}};
  if (j.contains("region")) {
    load_rect(out.region, j["region"], ctx);
    const RectF& r = out.region;
    // The small allowance over 1 lets sums such as 0.7 + 0.3 pass despite float rounding.
    if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > 1.0001f || r.y + r.h > 1.0001f)
      ctx.fail("region must lie inside [0, 1] with a positive size, got " + j["region"].dump());
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "path" && it.key() != "region") ctx.fail("unknown sprite key '" + it.key() + "'");
  s = std::move(out);
}

// For 100 pixels: log2 is 6.64, times four 26.6, rounded up 27, and two to the 6.75 gives 107.6,
// so 108.
int art_pixel_size(float pixels) {
  // Written as a negation so that NaN ends here too.
  if (!(pixels > 1)) return 1;
  // Four steps per octave: at most 19 % larger than needed.
  float steps = std::ceil(std::log2(pixels) * 4.0f - 1e-4f);
  float size = std::exp2(steps / 4.0f);
  // Clamped as a float: a huge size (an absurd scale) cast to int first is undefined.
  return static_cast<int>(std::clamp(std::ceil(size - 1e-3f), 1.0f, 4096.0f));
}

}  // namespace mnau::platform
