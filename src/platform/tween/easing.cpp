/*
 * Turns linear progress into eased progress with one closed formula per curve. The ends are
 * returned before the switch, so rounding in sin, cos or pow cannot shift them.
 */
#include "platform/tween/easing.h"

#include <cmath>

#include "platform/engine/math.h"

namespace mnau::platform {

float eased(Ease ease, float t) {
  if (!(t > 0)) return 0;  // also catches NaN
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::linear:
      return t;
    case Ease::quad_in:
      return t * t;
    case Ease::quad_out:
      return 1 - (1 - t) * (1 - t);
    case Ease::quad_in_out:
      // The halves meet at 0.5, where both formulas give 0.5. At 0.75 the second gives 1 - 0.5 *
      // 0.5 / 2 = 0.875.
      if (t < 0.5f) return 2 * t * t;
      return 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
    case Ease::cubic_in:
      return t * t * t;
    case Ease::cubic_out: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::cubic_in_out: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = -2 * t + 2;
      return 1 - u * u * u / 2;
    }
    case Ease::sine_in:
      return 1 - std::cos(t * kPi / 2);
    case Ease::sine_out:
      return std::sin(t * kPi / 2);
    case Ease::sine_in_out:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::elastic_out: {
      // Amplitude 1, period 0.3 of the whole run.
      constexpr float period = 0.3f;
      // A quarter period of shift puts the sine at -1 for t = 0, so the curve starts at 0. It
      // peaks at t = 0.15 with 1 + 2^-1.5, about 1.35, and the power term then damps the swing.
      constexpr float shift = period / 4;
      return std::pow(2.0f, -10 * t) * std::sin((t - shift) * (2 * kPi) / period) + 1;
    }
  }
  return t;
}

std::string_view ease_name(Ease ease) {
  switch (ease) {
    case Ease::linear: return "linear";
    case Ease::quad_in: return "quad_in";
    case Ease::quad_out: return "quad_out";
    case Ease::quad_in_out: return "quad_in_out";
    case Ease::cubic_in: return "cubic_in";
    case Ease::cubic_out: return "cubic_out";
    case Ease::cubic_in_out: return "cubic_in_out";
    case Ease::sine_in: return "sine_in";
    case Ease::sine_out: return "sine_out";
    case Ease::sine_in_out: return "sine_in_out";
    case Ease::elastic_out: return "elastic_out";
  }
  return "?";
}

}  // namespace mnau::platform
