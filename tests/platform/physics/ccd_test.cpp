#include <cmath>

#include "physics_fixture.h"

namespace mnau::test {
namespace {

struct ShotCase {
  const char* name;
  float radius;
  float angle;  // direction of the shot, degrees from straight down
  bool line_is_static;
};

class TunnelTest : public PhysicsTest, public ::testing::WithParamInterface<ShotCase> {};

// A drawn line (a dynamic body of capsules 0.2 thick) stops a small circle shot at it at
// 30 units per second: half a unit per step, more than the line and ball together.
TEST_P(TunnelTest, FastSmallCircleDoesNotPassThroughADrawnLine) {
  const ShotCase& sc = GetParam();
  Node* line = node("ciara", {0, 0});
  auto& lrb = body(line, sc.line_is_static ? BodyType::Static : BodyType::Dynamic);
  lrb.set_gravity_scale(0);
  for (int i = 0; i < 10; ++i) {
    auto& cap = line->add_component<CapsuleCollider2D>();
    cap.set_segment({-5.0f + float(i), 0}, {-4.0f + float(i), 0}, 0.1f);
  }
  // Half a unit per step, starting so that no step ends inside the line.
  Node* ball = node("ball", {0, 3.27f});
  auto& brb = body(ball);
  brb.set_gravity_scale(0);
  circle(ball, sc.radius);
  float a = sc.angle * kDeg2Rad;
  brb.set_velocity(Vec2{std::sin(a), -std::cos(a)} * 30.0f);
  for (int i = 0; i < 60; ++i) {
    step();
    // Measured across the line, which may tilt and move when hit.
    ASSERT_GT(line->inverse_transform_point(ball->position().xy()).y, 0.0f) << "through the line at step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Shots, TunnelTest,
                         ::testing::Values(ShotCase{"small_straight", 0.05f, 0, false},
                                           ShotCase{"small_slanted", 0.05f, 40, false},
                                           ShotCase{"ball_straight", 0.15f, 0, false},
                                           ShotCase{"static_line", 0.05f, 10, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mnau::test
