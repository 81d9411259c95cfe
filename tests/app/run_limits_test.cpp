// How long a run of the host lasts: its time and frame limits, and an autoplay kept
// going past its outcome. In-process, on the real game scene.
#include <gtest/gtest.h>

#include <limits>

#include "app/autoplay.h"
#include "app/host.h"
#include "headless_game.h"
#include "platform/ui/label.h"

using namespace mnau;

namespace {

constexpr double kFrame = 1.0 / 60;

struct Limits {
  std::optional<double> seconds;
  std::optional<long> frames;
  double expected_seconds;
};

class RunLimits : public ::testing::TestWithParam<Limits> {};

TEST_P(RunLimits, TheEarlierLimitEndsTheRun) {
  test::TempDir data;
  app::HostOptions o;
  o.headless = true;
  o.data_dir = data.path();
  o.seconds = GetParam().seconds;
  o.frames = GetParam().frames;
  app::Host host(o);
  EXPECT_EQ(host.run(), 0);
  EXPECT_NEAR(host.engine().time().time(), GetParam().expected_seconds, kFrame / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Host, RunLimits,
    ::testing::Values(Limits{1.0, std::nullopt, 1.0}, Limits{std::nullopt, 30, 0.5}, Limits{2.0, 30, 0.5},
                      Limits{0.25, 600, 0.25}, Limits{1e30, 10, 10 * kFrame}, Limits{0.0, 10, 0.0},
                      Limits{std::numeric_limits<double>::infinity(), 6, 0.1}));

TEST(AfterOutcome, AWonRunGoesOnForTheGivenTimeAndReportsTheDecision) {
  test::TempDir data;
  app::HostOptions o;
  o.headless = true;
  o.data_dir = data.path();
  o.level = 1;
  o.seconds = 30;  // bounds the wait for the outcome, not the time after it
  o.after_outcome = 3;
  app::Host host(o);
  app::Autoplay::Options a;
  a.level = 1;
  a.solution = true;
  a.solutions_dir = MNAU_DEFAULT_SOLUTIONS;
  app::Autoplay autoplay(a);
  host.set_after_frame([&] { return autoplay.after_frame(); });
  ASSERT_EQ(host.run(), 0);
  app::AutoplayResult r = autoplay.result();
  ASSERT_EQ(r.outcome, "won");
  EXPECT_GT(r.score, 0);
  EXPECT_NEAR(host.engine().time().time(), r.seconds + 3, 2 * kFrame) << "3 s past the decision";
  // The result screen has come in and counted the score up in that time.
  platform::Node* score = host.engine().scenes().find("Canvas/well_done/score_txt");
  ASSERT_TRUE(score && score->active_in_hierarchy());
  auto* label = score->get_component<platform::Label>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "<size=70%>score</size>\n" + std::to_string(r.score));
}

}  // namespace
