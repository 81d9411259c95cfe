// The hint in the game scene over the fake advertising service: the hint button's
// availability, the reveal with its pencil, and the fade when a stroke is finished.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/game.h"
#include "core/menu.h"
#include "drawing/ceruzka_skript.h"
#include "drawing/hints.h"
#include "headless_game.h"
#include "platform/engine/node.h"
#include "platform/pathline/path_line.h"
#include "platform/render/sprite_renderer.h"
#include "platform/services/fake_ad_service.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"

using namespace mnau;
using namespace mnau::game;
using platform::AdKind;
using platform::Node;
using platform::Vec2;
using platform::Vec3;

namespace {

constexpr double kFrame = 1.0 / 60;

struct HintGame {
  test::HeadlessGame g;
  explicit HintGame(int level) : g(options(level)) {
    g.until_cat();
    for (int i = 0; i < 240 && !drawing_ready(); ++i) g.frames(1);
  }
  static test::HeadlessGame::Options options(int level) {
    test::HeadlessGame::Options o;
    o.level = level;
    o.fake_ads = true;
    return o;
  }
  bool drawing_ready() {
    return _game::kreslenie_dovolene && !_game::kreslenie_pozastavene &&
           !platform::EventSystem::of(g.engine()).raycast(g.world_to_screen({0, 0}));
  }
  platform::FakeAdService& ads() { return g.fake_ads(); }
  Node& button() { return g.get("Canvas/game_ui/hint_btn"); }
  platform::PathLine& hint_line() { return *_game::hint->find("ciara_hint")->get_component<platform::PathLine>(); }
  Node& pencil() { return *_game::hint->find("ciara_hint/ceruzka01"); }
  float pencil_alpha() { return pencil().get_component<platform::SpriteRenderer>()->tint.a; }
  // Seconds until the button's activity becomes `active` (at most `limit`), or nullopt.
  std::optional<double> until_button(bool active, double limit) {
    for (double t = 0; t <= limit; t += kFrame) {
      if (button().active_self() == active) return t;
      g.frames(1);
    }
    return std::nullopt;
  }
};

TEST(HintButton, OfferedInLevelsFourTo200OnlyWhileAVideoIsReady) {
  for (int level : {3, 201}) {
    HintGame h(level);
    h.ads().load_succeeds(AdKind::rewarded);
    h.g.seconds(4.5);
    EXPECT_FALSE(h.button().active_self()) << "level " << level;
  }
  HintGame h(4);
  h.g.seconds(2.5);
  ASSERT_FALSE(h.button().active_self()) << "shown with no video ready";
  h.ads().load_succeeds(AdKind::rewarded);
  auto shown = h.until_button(true, 3);
  ASSERT_TRUE(shown);
  EXPECT_LE(*shown, 2 + 2 * kFrame);
  // The ready video is used up and the next one does not load.
  h.ads().show_rewarded();
  h.ads().user_closes_early();
  auto hidden = h.until_button(false, 3);
  ASSERT_TRUE(hidden);
  EXPECT_LE(*hidden, 2 + 2 * kFrame);
}

TEST(HintButton, PressedWithoutAVideoDoesNothingAndAWatchedVideoRevealsTheHint) {
  HintGame h(4);
  h.button().set_active(true);
  h.button().get_component<platform::Button>()->click();
  h.g.seconds(1);
  EXPECT_FALSE(_game::hint->active_self());
  h.ads().load_succeeds(AdKind::rewarded);
  h.g.seconds(2.5);
  ASSERT_TRUE(h.button().active_self());
  h.button().get_component<platform::Button>()->click();
  h.g.frames(2);
  ASSERT_TRUE(h.ads().showing_fullscreen());
  h.ads().user_watches_to_end();
  h.g.seconds(0.5);
  EXPECT_TRUE(_game::hint->active_self());
  EXPECT_NEAR(h.hint_line().vertex_color().a, 0.7f, 1e-4);
}

// Where the pencil is over the reveal, by the time since show_hint.
struct Trace {
  std::vector<std::pair<double, Vec3>> at;
  Vec3 when(double t) const {
    for (auto& [s, p] : at)
      if (s >= t) return p;
    return at.back().second;
  }
};

Trace reveal(HintGame& h, bool reverse) {
  h.pencil().get_component<ceruzka_skript>()->reverse = reverse;
  show_hint();
  Trace tr;
  for (double t = 0; t < 3.6; t += kFrame) {
    h.g.frames(1);
    tr.at.emplace_back(t + kFrame, h.pencil().local_position());
  }
  return tr;
}

TEST(HintPencil, TravelsTheLineFromItsEndAfterHalfASecondTaking2point5Seconds) {
  for (bool reverse : {true, false}) {
    HintGame h(4);
    const auto v = h.hint_line().vertices();  // drawn left to right
    Vec2 from = reverse ? v.back() : v.front(), to = reverse ? v.front() : v.back();
    Trace tr = reveal(h, reverse);
    const char* dir = reverse ? "reverse" : "forward";
    // Waits at its start for 0.5 s (after the 0.02 s before the reveal begins).
    EXPECT_NEAR(tr.when(0.05).x, from.x, 1e-3) << dir;
    EXPECT_NEAR(tr.when(0.5).x, from.x, 1e-3) << dir;
    EXPECT_NE(tr.when(0.62).x, from.x) << dir;
    // Moves the whole way, in the line's direction, and arrives 2.5 s later.
    EXPECT_GT(std::abs(tr.when(2.9).x - to.x), 1e-3) << dir;
    EXPECT_NEAR(tr.when(3.1).x, to.x, 1e-3) << dir;
    EXPECT_NEAR(tr.when(3.1).y, to.y, 1e-3) << dir;
    float mid = tr.when(1.77).x;
    EXPECT_TRUE(reverse ? mid < from.x && mid > to.x : mid > from.x && mid < to.x) << dir << " " << mid;
    // Eased: the first quarter of the time covers less than a quarter of the way.
    float quarter = std::abs(tr.when(0.52 + 0.625).x - from.x) / std::abs(to.x - from.x);
    EXPECT_LT(quarter, 0.2f) << dir;
    // Then it fades away.
    EXPECT_LT(h.pencil_alpha(), 1e-3) << dir;
  }
}

TEST(Hint, AFinishedStrokeFadesItIn025SecondsAndAskingAgainRevealsItAnew) {
  HintGame h(4);
  show_hint();
  h.g.seconds(0.5);
  ASSERT_NEAR(h.hint_line().vertex_color().a, 0.7f, 1e-4);
  // A short stroke through the real pointer path, away from the solution.
  h.g.drag({{-8, -3}, {-6, -3}});
  double end = h.g.time();
  bool faded = false;
  while (h.g.time() - end < 0.25 + 3 * kFrame && !faded) {
    h.g.frames(1);
    faded = h.hint_line().vertex_color().a == 0;
  }
  EXPECT_TRUE(faded) << "alpha " << h.hint_line().vertex_color().a;
  EXPECT_GE(h.g.time() - end, 0.25 - 2 * kFrame);
  EXPECT_TRUE(_game::hint->active_self());
  show_hint();
  h.g.seconds(0.5);
  EXPECT_NEAR(h.hint_line().vertex_color().a, 0.7f, 1e-4);
}

}  // namespace
