/*
 * Checks the easing curves, which map progress from 0 to 1 to an eased value, at their ends, at
 * points worked out by hand and over a fine sweep.
 */
#include "platform/tween/easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mnau::platform {
namespace {

// The sweeps below cover only what is listed here, so a new curve has to be added by hand.
constexpr Ease kAll[] = {Ease::linear,   Ease::quad_in,      Ease::quad_out, Ease::quad_in_out,
                         Ease::cubic_in, Ease::cubic_out,    Ease::cubic_in_out, Ease::sine_in,
                         Ease::sine_out, Ease::sine_in_out,  Ease::elastic_out};

TEST(Easing, EndsAreExactAndOutsideIsClamped) {
  for (Ease e : kAll) {
    SCOPED_TRACE(std::string(ease_name(e)));
    EXPECT_EQ(eased(e, 0.0f), 0.0f);
    EXPECT_EQ(eased(e, 1.0f), 1.0f);
    EXPECT_EQ(eased(e, -0.5f), 0.0f);
    EXPECT_EQ(eased(e, 1.5f), 1.0f);
    // NaN fails every ordering comparison, so a clamp such as std::clamp would let it through; it
    // has to read as 0.
    EXPECT_EQ(eased(e, NAN), 0.0f);
  }
}

TEST(Easing, KnownPoints) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  const float r2 = std::sqrt(2.0f) / 2;
  // Worked by the usual formulas: quad_in_out at 0.75 is 1 - 2 * 0.25 * 0.25 = 0.875. Elastic out
  // at 0.1 is 1 + 2^-1 * sin(30 degrees) = 1.25, and at 0.075 and 0.225 the sine is 0, leaving 1.
  const Case cases[] = {
      {Ease::linear, 0.25f, 0.25f},       {Ease::linear, 0.7f, 0.7f},
      {Ease::quad_in, 0.5f, 0.25f},       {Ease::quad_in, 0.25f, 0.0625f},
      {Ease::quad_out, 0.5f, 0.75f},      {Ease::quad_in_out, 0.25f, 0.125f},
      {Ease::quad_in_out, 0.5f, 0.5f},    {Ease::quad_in_out, 0.75f, 0.875f},
      {Ease::cubic_in, 0.5f, 0.125f},     {Ease::cubic_out, 0.5f, 0.875f},
      {Ease::cubic_in_out, 0.25f, 0.0625f}, {Ease::cubic_in_out, 0.5f, 0.5f},
      {Ease::cubic_in_out, 0.75f, 0.9375f}, {Ease::sine_in, 0.5f, 1 - r2},
      {Ease::sine_out, 0.5f, r2},         {Ease::sine_in_out, 0.25f, (1 - r2) / 2},
      {Ease::sine_in_out, 0.5f, 0.5f},
      // Elastic out, period 0.3: a quarter period in the sine is at its crest.
      {Ease::elastic_out, 0.1f, 1.25f},   {Ease::elastic_out, 0.075f, 1.0f},
      {Ease::elastic_out, 0.225f, 1.0f},  {Ease::elastic_out, 0.5f, 1.015625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ease_name(c.ease)) + " at " + std::to_string(c.t));
    EXPECT_NEAR(eased(c.ease, c.t), c.expected, 1e-5f);
  }
}

TEST(Easing, ShapesOverTheWholeRun) {
  float elastic_max = 0;
  for (Ease e : kAll) {
    SCOPED_TRACE(std::string(ease_name(e)));
    float prev = 0;
    for (int i = 1; i <= 1000; ++i) {
      float v = eased(e, i / 1000.0f);
      // Elastic out overshoots 1 and swings back, so it is kept from the monotonic checks and only
      // its peak is recorded.
      if (e == Ease::elastic_out) {
        elastic_max = std::max(elastic_max, v);
        continue;
      }
      ASSERT_GE(v, prev - 1e-6f) << "not monotonic at " << i;
      ASSERT_LE(v, 1.0f);
      prev = v;
    }
  }
  EXPECT_GT(elastic_max, 1.2f);
  // In-curves start slow, out-curves start fast.
  EXPECT_LT(eased(Ease::quad_in, 0.1f), 0.1f);
  EXPECT_LT(eased(Ease::sine_in, 0.1f), 0.1f);
  EXPECT_GT(eased(Ease::quad_out, 0.1f), 0.1f);
}

}  // namespace
}  // namespace mnau::platform
