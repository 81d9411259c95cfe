#pragma once
// Easing curves: progress 0..1 in, eased progress out. The standard curves; both ends
// are exact (0 gives 0, 1 gives 1) so a tween lands on its end value.
#include <string_view>

namespace mnau::platform {

enum class Ease {
  linear,
  quad_in,
  quad_out,
  quad_in_out,
  cubic_in,
  cubic_out,
  cubic_in_out,
  sine_in,
  sine_out,
  sine_in_out,
  elastic_out,  // overshoots 1 and settles
};

// Eased progress for t in 0..1; t outside that range is clamped.
float eased(Ease ease, float t);

std::string_view ease_name(Ease ease);

}  // namespace mnau::platform
