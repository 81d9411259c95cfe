/*
 * Drives an engine frame by frame and checks the tweens and timers that its tween manager runs.
 * The free functions in tween take no engine: they reach the installed manager by themselves, so
 * install_tweens has to come first. They hand back a handle on which options are chained, and the
 * stepping and calling back happens in later frames. From there the tests cover exact landing,
 * time scale, ownership and cancelling, destroyed targets, and callbacks that alter the set of
 * tweens while it is being updated.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/tintable.h"

namespace mnau::platform {
namespace {

constexpr double kFrame = 1.0 / 60;

// The smallest thing that can be tinted.
class Tint : public Component, public Tintable {
  MNAU_COMPONENT(Tint)
 public:
  Color c;
  Color color() const override { return c; }
  void set_color(Color v) override { c = v; }
};

class TweenTest : public ::testing::Test {
 protected:
  // Declared before the two references, whose initialisers use it; members are initialised in
  // order of declaration.
  Engine engine;
  TweenManager& tm = install_tweens(engine);
  Scene& scene = engine.scenes().active();

  Node* node(const std::string& name, Node* parent = nullptr) { return scene.create_node(name, parent); }
  void frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  // Rounds instead of truncating, because s / kFrame can land just below a whole number; 0.25 s
  // gives 15 frames.
  void seconds(double s) { frames(static_cast<int>(std::lround(s / kFrame))); }
};

// ------------------------------------------------------------------ set-up

TEST(TweenInstall, MissingModuleIsAnErrorAndInstallIsIdempotent) {
  Engine e;
  // Without an installed manager the free functions throw instead of doing nothing, and a timer
  // does so when it is created.
  EXPECT_THROW(tweens(), std::logic_error);
  EXPECT_THROW(tween::delayed_call(1, [] {}), std::logic_error);
  TweenManager& a = install_tweens(e);
  EXPECT_EQ(&install_tweens(e), &a);
  EXPECT_EQ(&tweens(), &a);
}

// ------------------------------------------------------------------ timing and landing

TEST_F(TweenTest, RunsOverItsDurationLandsExactlyThenCompletesOnce) {
  Node* n = node("n");
  n->set_local_position({1, 2, 3});
  int completed = 0;
  Vec3 at_completion;
  tween::move_local(*n, {0.1f, 0.7f, -0.3f}, 0.5f).on_complete([&] {
    ++completed;
    at_completion = n->local_position();
  });
  EXPECT_TRUE(tween::is_tweening(*n));

  frames(15);  // 0.25 s: half way
  // x goes from 1 to 0.1 and y from 2 to 0.7, so half way is 1 - 0.45 = 0.55 and 2 - 0.65 = 1.35.
  EXPECT_NEAR(n->local_position().x, 0.55f, 1e-4f);
  EXPECT_NEAR(n->local_position().y, 1.35f, 1e-4f);
  EXPECT_EQ(completed, 0);

  frames(15);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(at_completion, Vec3(0.1f, 0.7f, -0.3f));  // exact, not from + (to - from) * 1
  EXPECT_FALSE(tween::is_tweening(*n));
  EXPECT_EQ(tm.count(), 0u);
  frames(30);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, EachNodeFunctionWritesOnlyItsProperty) {
  Node* parent = node("parent");
  // The parent's offset and scale separate the two spaces: local x 3 is world x 10 + 2 * 3 = 16,
  // which move_y must leave alone.
  parent->set_local_position({10, 0, 0});
  parent->set_local_scale({2, 2, 1});
  Node* n = node("n", parent);
  n->set_local_position({1, 1, 0});
  n->set_anchored_position({5, 6});

  tween::move_y(*n, -4, 0.2f);               // world y only
  tween::move_local_x(*n, 3, 0.2f);          // runs alongside: the axes compose
  tween::move_anchored_x(*n, -100, 0.2f);
  tween::scale_x(*n, 3, 0.2f);
  tween::scale_y(*n, 0.5f, 0.2f);
  seconds(0.3);

  EXPECT_FLOAT_EQ(n->position().y, -4);
  EXPECT_FLOAT_EQ(n->local_position().x, 3);
  EXPECT_EQ(n->anchored_position(), Vec2(-100, 6));
  EXPECT_EQ(n->local_scale(), Vec3(3, 0.5f, 1));

  tween::move(*n, {0, 0, 0}, 0.2f);
  tween::move_anchored(*n, {7, 8}, 0.2f);
  tween::scale(*n, {1, 1, 1}, 0.2f);
  seconds(0.3);
  EXPECT_NEAR(n->position().x, 0, 1e-5f);
  EXPECT_NEAR(n->position().y, 0, 1e-5f);
  EXPECT_NEAR(n->local_position().x, -5, 1e-5f);  // parent at 10, scale 2
  EXPECT_EQ(n->anchored_position(), Vec2(7, 8));
  EXPECT_EQ(n->local_scale(), Vec3(1, 1, 1));
}

TEST_F(TweenTest, RotateGoesTheShortWayAndRotateByTurnsFully) {
  Node* a = node("a");
  a->set_local_rotation(330);
  tween::rotate(*a, 0, 1);
  Node* b = node("b");
  b->set_local_rotation(10);
  tween::rotate_by(*b, 360, 1);
  Node* c = node("c");
  c->set_local_rotation(-30);
  tween::rotate(*c, 158.4f, 1);  // the short way is down, through -120

  seconds(0.5);
  // From 330 the short way to 0 is up by 30, so half way is 345; plain interpolation of the angles
  // would give 165.
  EXPECT_NEAR(a->local_rotation(), 345, 1e-3f);
  EXPECT_NEAR(b->local_rotation(), 190, 1e-3f);
  // 158.4 - (-30) is 188.4, more than half a turn, so the turn is -171.6 and half of it ends at
  // -30 - 85.8 = -115.8.
  EXPECT_NEAR(c->local_rotation(), -115.8f, 1e-3f);
  seconds(0.5);
  EXPECT_EQ(a->local_rotation(), 0);  // the angle as given
  EXPECT_EQ(b->local_rotation(), 370);
  EXPECT_FLOAT_EQ(c->local_rotation(), 158.4f);
}

TEST_F(TweenTest, EasingShapesTheRun) {
  Node* n = node("n");
  tween::move_local_x(*n, 1, 1).ease(Ease::quad_in);
  seconds(0.5);
  EXPECT_NEAR(n->local_position().x, 0.25f, 1e-4f);
  seconds(0.5);
  EXPECT_EQ(n->local_position().x, 1);
}

TEST_F(TweenTest, DelayWaitsThenReadsTheStartValue) {
  Node* n = node("n");
  int done = 0;
  tween::move_local_x(*n, 10, 0.5f).delay(0.5f).on_complete([&] { ++done; });
  seconds(0.25);
  EXPECT_EQ(n->local_position().x, 0);
  n->set_local_position({4, 0, 0});  // moved while waiting: the tween starts from here
  seconds(0.5);                      // 0.25 s into the run
  // Half way from 4 to 10 is 7; a start value read at creation would give 5.
  EXPECT_NEAR(n->local_position().x, 7, 1e-3f);
  EXPECT_EQ(done, 0);
  seconds(0.25);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(n->local_position().x, 10);
}

TEST_F(TweenTest, ZeroDurationLandsInTheSameFrame) {
  Node* n = node("n");
  int done = 0;
  tween::move_anchored_x(*n, 40, 0).on_complete([&] { ++done; });
  frames(1);
  EXPECT_EQ(n->anchored_position().x, 40);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, LongFrameLandsAndCallsBackOnce) {
  Node* n = node("n");
  int done = 0;
  tween::scale(*n, {2, 2, 2}, 0.3f).on_complete([&] { ++done; });
  engine.frame(5.0);
  EXPECT_EQ(n->local_scale(), Vec3(2, 2, 2));
  EXPECT_EQ(done, 1);
}

// ------------------------------------------------------------------ ping-pong

TEST_F(TweenTest, CountedPingPongCountsLegs) {
  struct Case {
    int legs;
    float end_x;
    double done_at;  // seconds
  };
  // An odd number of legs ends at the target and an even number back at the start, and on_complete
  // waits for the last leg.
  for (Case c : {Case{1, 1, 0.4}, Case{2, 0, 0.8}, Case{3, 1, 1.2}}) {
    SCOPED_TRACE("legs " + std::to_string(c.legs));
    Node* n = node("n");
    int done = 0;
    tween::move_local_x(*n, 1, 0.4f).ping_pong(c.legs).on_complete([&] { ++done; });
    seconds(0.6);  // half way back on the second leg
    if (c.legs >= 2) {
      EXPECT_NEAR(n->local_position().x, 0.5f, 1e-3f);
      // Stops one frame short of the end, so the single frame below must be the one that
      // completes: for two legs 12 - 1 = 11 frames.
      seconds(c.done_at - 0.6 - kFrame);
      EXPECT_EQ(done, 0);
    }
    seconds(kFrame);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(n->local_position().x, c.end_x);
    seconds(1);
    EXPECT_EQ(done, 1);
    n->destroy();
  }
  EXPECT_THROW(tween::value(0, 1, 1, [](float) {}).ping_pong(0), std::invalid_argument);
}

TEST_F(TweenTest, EndlessPingPongNeverCompletesAndKeepsItsPhase) {
  Node* n = node("n");
  bool done = false;
  tween::scale_x(*n, 2, 0.5f).ease(Ease::sine_in).ping_pong().on_complete([&] { done = true; });
  seconds(100.25);  // 200 legs and a half of the next (a forward one)
  EXPECT_FALSE(done);
  EXPECT_TRUE(tween::is_tweening(*n));
  EXPECT_NEAR(n->local_scale().x, 1 + eased(Ease::sine_in, 0.5f), 1e-3f);
  seconds(0.5);  // the way back mirrors it
  // The curve is mirrored in time on the way back. Were it eased afresh from the far end, the
  // scale would be 2 - 0.293 = 1.707 and not 1.293.
  EXPECT_NEAR(n->local_scale().x, 1 + eased(Ease::sine_in, 0.5f), 1e-3f);
}

// ------------------------------------------------------------------ values and timers

TEST_F(TweenTest, ValueTweenStepsEveryFrameEndingOnTheExactValue) {
  std::vector<std::string> log;
  std::vector<float> steps;
  tween::value(0.1f, 0.7f, 0.3f, [&](float v) { steps.push_back(v); })
      .on_complete([&] { log.push_back("done after " + std::to_string(steps.back())); });
  frames(20);
  // 0.3 s is 18 frames: no step at creation and none in the two frames after the end. The logged
  // text shows that the last step comes before the completion.
  ASSERT_EQ(steps.size(), 18u);
  EXPECT_EQ(steps.back(), 0.7f);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]);
  EXPECT_EQ(log, std::vector<std::string>{"done after " + std::to_string(0.7f)});

  Vec2 v2;
  Vec3 v3;
  Color col;
  tween::value(Vec2{0, 0}, Vec2{2, 4}, 1, [&](Vec2 v) { v2 = v; });
  tween::value(Vec3{0, 0, 0}, Vec3{1, 2, 3}, 1, [&](Vec3 v) { v3 = v; });
  tween::value(Color{0, 0, 0, 0}, Color{1, 0.5f, 0.25f, 1}, 1, [&](Color c) { col = c; });
  seconds(0.5);
  EXPECT_NEAR(v2.y, 2, 1e-4f);
  EXPECT_NEAR(v3.z, 1.5f, 1e-4f);
  EXPECT_NEAR(col.g, 0.25f, 1e-4f);
  seconds(0.5);
  EXPECT_EQ(v2, Vec2(2, 4));
  EXPECT_EQ(v3, Vec3(1, 2, 3));
  EXPECT_EQ(col, (Color{1, 0.5f, 0.25f, 1}));
}

TEST_F(TweenTest, DelayedCallFiresOnceOnGameTime) {
  int fired = 0;
  tween::delayed_call(0.2f, [&] { ++fired; });
  frames(11);  // 0.183 s
  EXPECT_EQ(fired, 0);
  frames(1);   // 0.2 s
  EXPECT_EQ(fired, 1);
  frames(30);
  EXPECT_EQ(fired, 1);

  tween::delayed_call(0, [&] { ++fired; });
  frames(1);
  EXPECT_EQ(fired, 2);
}

TEST_F(TweenTest, EveryRepeatsUntilCancelled) {
  int calls = 0;
  Tween t = tween::every(1, [&] { ++calls; });
  seconds(3.5);
  // The first call comes after a full interval, so 3.5 s hold the calls at 1, 2 and 3 s.
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(t.running());
  t.cancel();
  seconds(2);
  EXPECT_EQ(calls, 3);
  // An interval of 0 would be due again without time passing.
  EXPECT_THROW(tween::every(0, [] {}), std::invalid_argument);
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensAndTimersButNotUnscaledOnes) {
  Node* n = node("n");
  Node* ui = node("ui");
  int fired = 0, ui_done = 0;
  tween::move_local_x(*n, 1, 1);
  tween::delayed_call(0.5f, [&] { ++fired; });
  tween::move_anchored_x(*ui, 100, 0.5f).unscaled().on_complete([&] { ++ui_done; });

  seconds(0.25);
  engine.time().set_time_scale(0);
  seconds(2);
  // 0.25 s had passed before the freeze, so the move stays at a quarter and the timer keeps its
  // other 0.25 s. The unscaled tween uses the frozen time to finish.
  EXPECT_NEAR(n->local_position().x, 0.25f, 1e-3f);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(ui->anchored_position().x, 100);
  EXPECT_EQ(ui_done, 1);

  engine.time().set_time_scale(1);
  seconds(0.25);
  EXPECT_EQ(fired, 1);
  EXPECT_NEAR(n->local_position().x, 0.5f, 1e-3f);

  engine.time().set_time_scale(2);  // faster game time, faster tweens
  // At double speed 0.25 s of frames are 0.5 s of game time, just what the move has left.
  seconds(0.25);
  EXPECT_EQ(n->local_position().x, 1);
}

// ------------------------------------------------------------------ alpha and colour

TEST_F(TweenTest, AlphaReachesEveryTintableUnderTheNodeInactiveOnesToo) {
  Node* root = node("hint");
  Tint& r = root->add_component<Tint>();
  r.c = {1, 0, 0, 1};
  Node* line = node("line", root);
  // Switched off on purpose: the fade must also reach tintables on and below an inactive node,
  // including two on one node.
  line->set_active(false);
  Tint& l1 = line->add_component<Tint>();
  l1.c = {0, 1, 0, 0.5f};
  Node* pencil = node("pencil", line);
  Tint& p1 = pencil->add_component<Tint>();
  Tint& p2 = pencil->add_component<Tint>();
  p1.c = {0, 0, 1, 0.2f};
  p2.c = {1, 1, 1, 0};
  Node* other = node("other");
  Tint& o = other->add_component<Tint>();

  tween::alpha(*root, 0.8f, 1);
  seconds(0.5);
  EXPECT_NEAR(r.c.a, 0.9f, 1e-4f);  // each from its own alpha
  EXPECT_NEAR(l1.c.a, 0.65f, 1e-4f);
  EXPECT_NEAR(p1.c.a, 0.5f, 1e-4f);
  EXPECT_NEAR(p2.c.a, 0.4f, 1e-4f);
  seconds(0.5);
  for (Tint* t : {&r, &l1, &p1, &p2}) EXPECT_EQ(t->c.a, 0.8f);
  EXPECT_EQ(r.c.r, 1);  // colours untouched
  EXPECT_EQ(p1.c.b, 1);
  EXPECT_EQ(o.c.a, 1);  // outside the subtree

  // Takes effect at once, without a frame, and stays within line's subtree: the root keeps 0.8.
  tween::set_alpha(*line, 0.1f);
  EXPECT_EQ(l1.c.a, 0.1f);
  EXPECT_EQ(p2.c.a, 0.1f);
  EXPECT_EQ(r.c.a, 0.8f);
}

TEST_F(TweenTest, ColourTweensTheNodesOwnTintables) {
  Node* food = node("food");
  Tint& f = food->add_component<Tint>();
  Node* child = node("child", food);
  Tint& c = child->add_component<Tint>();
  const Color burnt{0x27 / 255.0f, 0x27 / 255.0f, 0x27 / 255.0f, 1};
  tween::color(*food, burnt, 0.2f);
  seconds(0.1);
  EXPECT_NEAR(f.c.r, (1 + burnt.r) / 2, 1e-4f);
  seconds(0.1);
  EXPECT_EQ(f.c, burnt);
  // Unlike alpha, a colour tween stops at the node itself, so the child keeps its default.
  EXPECT_EQ(c.c, Color{});

  tween::set_color(*food, {0, 0, 0, 1});
  EXPECT_EQ(f.c, (Color{0, 0, 0, 1}));
}

TEST_F(TweenTest, LaterTweensOfTheSamePropertyWin) {
  // A fade started while a reveal is still running ends later, so it decides.
  Node* hint = node("hint");
  Tint& t = hint->add_component<Tint>();
  tween::set_alpha(*hint, 0);
  tween::alpha(*hint, 0.85f, 0.25f);
  seconds(0.1);
  tween::alpha(*hint, 0, 0.25f);
  seconds(0.2);
  // The fade started from about 0.85 * 0.4 = 0.34 and is 80 % through. While both ran, it stepped
  // after the older reveal in a frame, so its write was the one that stayed.
  EXPECT_LT(t.c.a, 0.35f);
  seconds(0.2);
  EXPECT_EQ(t.c.a, 0);
}

// ------------------------------------------------------------------ cancelling

TEST_F(TweenTest, CancellingAnObjectLeavesItsTimersAlone) {
  Node* panel = node("panel");
  Node* child = node("child", panel);
  int completions = 0, timer = 0, guarded = 0, owned_timer = 0;
  float value_seen = -1;
  tween::move_anchored_y(*panel, 0, 0.2f).on_complete([&] { ++completions; });
  tween::value(0, 1, 0.2f, [&](float v) { value_seen = v; }).owner(*panel);
  tween::delayed_call(0.3f, [&] { ++timer; });
  // A guard ties the callback to the panel's life only, while an owner also puts the timer within
  // reach of cancel.
  tween::delayed_call(0.3f, [&] { ++guarded; }).guard(*panel);
  tween::delayed_call(0.3f, [&] { ++owned_timer; }).owner(*panel);
  tween::scale(*child, {2, 2, 2}, 0.2f);
  frames(1);

  EXPECT_EQ(tween::cancel(*panel), 3u);  // its move, its value tween and its owned timer
  EXPECT_FALSE(tween::is_tweening(*panel));
  EXPECT_TRUE(tween::is_tweening(*child));
  float frozen = value_seen;
  seconds(0.5);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(value_seen, frozen);
  EXPECT_EQ(timer, 1);
  EXPECT_EQ(guarded, 1);
  EXPECT_EQ(owned_timer, 0);
  EXPECT_EQ(child->local_scale(), Vec3(2, 2, 2));
}

TEST_F(TweenTest, CancelWithChildrenIdAndAll) {
  Node* hint = node("hint");
  Node* line = node("line", hint);
  line->set_active(false);
  Node* pencil = node("pencil", line);
  Node* outside = node("outside");
  tween::move_local_x(*pencil, 1, 1);
  tween::alpha(*line, 0, 1);
  tween::move_local_x(*hint, 1, 1);
  Tween keep = tween::move_local_x(*outside, 1, 1);
  // Three: pencil, line and hint. Inactive nodes are searched too.
  EXPECT_EQ(tween::cancel(*hint, true), 3u);
  EXPECT_TRUE(keep.running());
  EXPECT_FALSE(tween::is_tweening(*pencil));

  EXPECT_TRUE(tween::cancel(keep.id()));
  // The id is spent after the first cancel, so a second one reports false instead of failing.
  EXPECT_FALSE(tween::cancel(keep.id()));
  EXPECT_FALSE(tween::is_running(keep));

  int fired = 0;
  tween::delayed_call(0.1f, [&] { ++fired; });
  tween::move_local_x(*outside, 5, 1);
  EXPECT_EQ(tween::cancel_all(), 2u);
  seconds(1);
  EXPECT_EQ(fired, 0);
  // Cancelling jumps neither to the end nor to a first step.
  EXPECT_EQ(outside->local_position().x, 0);
  EXPECT_EQ(tm.count(), 0u);
}

TEST_F(TweenTest, ComponentOwnerIsCancelledWithItsNodeOrAlone) {
  Node* bar = node("bar");
  Tint& owner = bar->add_component<Tint>();
  int steps = 0;
  tween::value(0, 1, 1, [&](float) { ++steps; }).owner(owner);
  tween::value(0, 1, 1, [&](float) { ++steps; }).owner(owner);
  // A component as owner also counts for its node, so the tween can be found and cancelled through
  // the node as well.
  EXPECT_TRUE(tween::is_tweening(*bar));
  EXPECT_EQ(tween::cancel(owner), 2u);
  tween::value(0, 1, 1, [&](float) { ++steps; }).owner(owner);
  EXPECT_EQ(tween::cancel(*bar), 1u);
  frames(5);
  EXPECT_EQ(steps, 0);
  // A node tween already belongs to the node it moves, so naming an owner is refused, even the
  // same one.
  EXPECT_THROW(tween::move_x(*bar, 1, 1).owner(*bar), std::logic_error);
}

// ------------------------------------------------------------------ destroyed objects

TEST_F(TweenTest, DestroyedTargetEndsSilently) {
  Node* n = node("n");
  Node* child = node("child", n);
  int done = 0;
  int steps = 0;
  tween::move_local_x(*n, 1, 0.5f).on_complete([&] { ++done; });
  tween::scale(*child, {2, 2, 2}, 0.5f).on_complete([&] { ++done; });
  tween::value(0, 1, 0.5f, [&](float) { ++steps; }).owner(*child).on_complete([&] { ++done; });
  frames(5);
  int steps_before = steps;
  n->destroy();  // gone at the end of the next frame; reads as gone already
  seconds(1);
  EXPECT_EQ(done, 0);
  // From the destroy call on no step runs, not even in the frame at whose end the child is really
  // removed.
  EXPECT_EQ(steps, steps_before);
  EXPECT_EQ(tm.count(), 0u);
}

TEST_F(TweenTest, DestroyedGuardDropsTheCallback) {
  Node* n = node("n");
  Tint& c = n->add_component<Tint>();
  int fired = 0;
  tween::delayed_call(0.2f, [&fired, &c] {
    c.c.a = 0;  // would touch freed memory if it ran
    ++fired;
  }).guard(c);
  tween::every(0.1f, [&] { ++fired; }).guard(*n);
  // Only the component goes first, which must be enough to drop the timer guarded by it. Two
  // frames are well short of the 0.1 s interval, so the repeating timer is dropped by the node's
  // end alone.
  c.destroy();
  frames(2);
  n->destroy();
  seconds(1);
  EXPECT_EQ(fired, 0);
}

TEST_F(TweenTest, TintableDestroyedMidFadeIsSkipped) {
  Node* root = node("root");
  Tint& a = root->add_component<Tint>();
  Node* child = node("child", root);
  child->add_component<Tint>();
  tween::alpha(*root, 0, 0.5f);
  frames(5);
  // The fade covers this child's tintable as well; losing it must neither end the fade nor stop
  // the root from reaching 0.
  child->destroy();
  seconds(1);
  EXPECT_EQ(a.c.a, 0);
}

// ------------------------------------------------------------------ callbacks that change things

TEST_F(TweenTest, CallbacksMayAddCancelAndDestroy) {
  Node* a = node("a");
  Node* b = node("b");
  Node* c = node("c");
  std::vector<std::string> log;

  // Both complete in the same frame; a's callback destroys b and cancels c's tween.
  tween::move_local_x(*a, 1, 0.1f).on_complete([&] {
    log.push_back("a");
    // b's tween is due in this very frame, yet its completion must not run: whether the target
    // still lives has to be judged after a's callback, not before.
    b->destroy();
    tween::cancel(*c);
    // Started from a callback: runs from the next update on.
    tween::move_local_y(*a, 1, 0.1f).on_complete([&] { log.push_back("a2"); });
    a->destroy();
  });
  tween::move_local_x(*b, 1, 0.1f).on_complete([&] { log.push_back("b"); });
  tween::move_local_x(*c, 1, 0.1f).on_complete([&] { log.push_back("c"); });
  seconds(0.5);
  EXPECT_EQ(log, std::vector<std::string>{"a"});  // a2 belongs to the destroyed a
  EXPECT_EQ(tm.count(), 0u);

  // A tween that cancels itself and then everything from its step callback.
  int steps = 0, done = 0;
  // Declared first so that the lambda can refer to it; the first step comes in a later frame, by
  // which time the handle is assigned.
  Tween self;
  self = tween::value(0, 1, 1, [&](float) {
           ++steps;
           self.cancel();
           tween::cancel_all();
         }).on_complete([&] { ++done; });
  frames(3);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(done, 0);

  // Started from a step callback: waits for the next update too.
  int spawned = 0, fired = 0;
  tween::value(0, 1, 0.1f, [&](float) {
    // Only the first step adds the timer; the tween's later steps just count.
    if (spawned++ == 0) tween::delayed_call(0, [&] { ++fired; });
  });
  frames(1);
  EXPECT_EQ(fired, 0);
  frames(1);
  EXPECT_EQ(fired, 1);

  // Chains: each step starts the next one from its completion.
  Node* d = node("d");
  tween::move_local_x(*d, 1, 0.1f).on_complete([&] {
    // Three stretches of 0.1 s, the later two started from the callback of the one before, fit in
    // 0.5 s even if a start waits for the next update.
    tween::delayed_call(0.1f, [&] { tween::move_local_x(*d, 3, 0.1f).on_complete([&] { log.push_back("d"); }); });
  });
  seconds(0.5);
  EXPECT_EQ(d->local_position().x, 3);
  EXPECT_EQ(log.back(), "d");
}

TEST_F(TweenTest, CallbacksOfOneFrameRunInTimeOrder) {
  std::vector<int> order;
  tween::delayed_call(0.3f, [&] { order.push_back(3); });
  tween::delayed_call(0.1f, [&] { order.push_back(1); });
  tween::delayed_call(0.2f, [&] { order.push_back(2); });
  tween::delayed_call(0.1f, [&] { order.push_back(11); });  // a tie: creation order
  // All four are due within this single frame, so sorting by due time decides, not the order of
  // creation.
  engine.frame(0.5);
  EXPECT_EQ(order, (std::vector<int>{1, 11, 2, 3}));
}

TEST_F(TweenTest, TweensStepInCreationOrder) {
  Node* n = node("n");
  std::vector<int> order;
  tween::value(0, 1, 1, [&](float) { order.push_back(1); }).owner(*n);
  tween::value(0, 1, 1, [&](float) { order.push_back(2); });
  tween::value(0, 1, 1, [&](float) { order.push_back(3); }).owner(*n);
  frames(2);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

// ------------------------------------------------------------------ paths

TEST_F(TweenTest, MoveAlongPathFollowsTheCurveByLength) {
  Node* pencil = node("pencil");
  int done = 0;
  // The doubled end points make the path run from x = 4 to 0, a straight length of 4.
  tween::move_local_along(*pencil, {{4, 0}, {4, 0}, {2, 0}, {0, 0}, {0, 0}}, 2.5f)
      .delay(0.5f)
      .ease(Ease::quad_in_out)
      .on_complete([&] { ++done; });
  frames(29);
  EXPECT_EQ(pencil->local_position(), Vec3(0, 0));  // still waiting
  // The one frame ends the delay, and the 75 are 1.25 s of the 2.5.
  frames(1 + 75);                                    // half the time, half the way
  EXPECT_NEAR(pencil->local_position().x, 2, 1e-2f);
  frames(15);  // 60 % of the time: 68 % of the way (1 - 0.8 * 0.8 / 2)
  EXPECT_NEAR(pencil->local_position().x, 4 - 0.68f * 4, 1e-2f);
  frames(60);
  EXPECT_EQ(pencil->local_position(), Vec3(0, 0));
  EXPECT_EQ(done, 1);
}

// A host that waits while the screen stands still asks when a frame is due next.
TEST_F(TweenTest, DueInIsTheNextDelayEndCompletionOrTimer) {
  // The argument is the time scale and the answer is in real seconds; with nothing waiting there
  // is no due moment.
  EXPECT_EQ(tm.due_in(1), EngineModule::kNotDue);
  Node* n = node("n");
  tween::scale(*n, {2, 2, 1}, 1).ping_pong();  // endless: no moment of its own
  EXPECT_EQ(tm.due_in(1), EngineModule::kNotDue);
  tween::delayed_call(2, [] {});
  EXPECT_NEAR(tm.due_in(1), 2, 1e-6);
  EXPECT_NEAR(tm.due_in(0.5), 4, 1e-6);  // scaled time runs at half speed
  // At scale 0 game time never gets to the timer.
  EXPECT_EQ(tm.due_in(0), EngineModule::kNotDue);
  tween::move_x(*n, 3, 1.5f);
  frames(30);
  // 0.5 s have passed: the move has 1 s left and the timer 1.5 s, and the earlier one is reported.
  EXPECT_NEAR(tm.due_in(1), 1.0, 1e-3);  // the move ends 1 s from now
  EXPECT_NEAR(engine.due_in(), 1.0, 1e-3);
  tween::every(0.25f, [] {}).unscaled();
  // Unscaled time runs on at scale 0, so this timer still has a due moment.
  EXPECT_NEAR(tm.due_in(0), 0.25, 1e-6);
}

}  // namespace
}  // namespace mnau::platform
