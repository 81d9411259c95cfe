/*
 * Pins down when the engine calls a component and in what order. The tests drive engine.frame by
 * hand with chosen durations, and Recorder components write each call to the shared journal.
 * take() hands over the entries and empties the journal, so each comparison covers only what
 * happened since the previous take(). Many tests therefore run one frame and discard its entries
 * first, to get awake, enable and start out of the way.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "recorder.h"

using namespace mnau::platform;
using mnau::test::journal;
using mnau::test::Recorder;

namespace {

// The auto makes a copy, not a reference, so the result survives the clear that follows.
std::vector<std::string> take() {
  auto j = journal();
  journal().clear();
  return j;
}

class Lifecycle : public ::testing::Test {
 protected:
  // The journal is static and outlives each test, so entries left by an earlier one would spoil
  // the first comparison.
  void SetUp() override { journal().clear(); }
  Engine engine;
  Scene& scene() { return engine.scenes().active(); }
};

TEST_F(Lifecycle, FirstFrameRunsCallsInEngineOrder) {
  Node* n = scene().create_node("a");
  n->add_component<Recorder>().tag = "a";
  // The component was created before its tag was set: awake/enable ran as "r".
  EXPECT_EQ(take(), (std::vector<std::string>{"r:awake", "r:enable"}));
  engine.frame(Time::kFixedStep);
  // A frame of exactly one fixed step runs one fixed call. Start comes before it, even though the
  // component was added outside the frame.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:start", "a:fixed", "a:update", "a:late"}));
}

TEST_F(Lifecycle, SeveralFixedStepsComeBeforeTheFrameCalls) {
  scene().create_node("a")->add_component<Recorder>();
  engine.frame(Time::kFixedStep);
  take();
  engine.frame(3 * Time::kFixedStep);
  EXPECT_EQ(take(), (std::vector<std::string>{"r:fixed", "r:fixed", "r:fixed", "r:update", "r:late"}));
}

TEST_F(Lifecycle, FixedStepsAreCappedAfterALongFrame) {
  scene().create_node("a")->add_component<Recorder>();
  engine.frame(Time::kFixedStep);
  take();
  engine.frame(2.0);
  auto j = take();
  // Two seconds hold more fixed steps than one frame may run, so the count stops at the cap.
  EXPECT_EQ(std::count(j.begin(), j.end(), "r:fixed"), Time::kMaxStepsPerFrame);
  // The dropped time does not come back in the next frame.
  engine.frame(Time::kFixedStep);
  j = take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "r:fixed"), 1);
}

TEST_F(Lifecycle, AFrameAfterAPlannedWaitRunsEveryStepOfIt) {
  scene().create_node("a")->add_component<Recorder>();
  engine.frame(Time::kFixedStep);
  take();
  // A quarter second waited for: all fifteen steps, so game time keeps up with real time.
  engine.frame(15 * Time::kFixedStep, 16);
  auto j = take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "r:fixed"), 15);
  // Fifteen steps from this frame and one from the first make sixteen; no time was dropped.
  EXPECT_NEAR(engine.time().time(), 16 * Time::kFixedStep, 1e-9);
  // The allowance is for that frame only.
  engine.frame(2.0);
  j = take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "r:fixed"), Time::kMaxStepsPerFrame);
}

TEST_F(Lifecycle, InactiveNodeCreatesComponentOnlyWhenActivated) {
  Node* parent = scene().create_node("parent");
  parent->set_active(false);
  // The child's own flag is on, but an inactive ancestor is enough to hold back even awake.
  Node* child = scene().create_node("child", parent);
  child->add_component<Recorder>();
  engine.frame(Time::kFixedStep);
  EXPECT_TRUE(take().empty());

  parent->set_active(true);
  // Activation wakes and enables at once, with no frame in between; start still waits for the next
  // frame.
  EXPECT_EQ(take(), (std::vector<std::string>{"r:awake", "r:enable"}));
  engine.frame(Time::kFixedStep);
  EXPECT_EQ(take().front(), "r:start");

  // Deactivating disables; reactivating enables again but never wakes or starts twice.
  parent->set_active(false);
  parent->set_active(true);
  engine.frame(Time::kFixedStep);
  EXPECT_EQ(take(), (std::vector<std::string>{"r:disable", "r:enable", "r:fixed", "r:update", "r:late"}));
}

TEST_F(Lifecycle, DisabledComponentWakesButDoesNotStartOrUpdate) {
  Node* n = scene().create_node("a");
  auto& r = n->add_component<Recorder>();
  // The component woke and was enabled when it was added, so this take() throws away awake, enable
  // and disable together.
  r.set_enabled(false);
  take();
  engine.frame(Time::kFixedStep);
  EXPECT_TRUE(take().empty());
  r.set_enabled(true);
  engine.frame(Time::kFixedStep);
  // Start was put off while the component was disabled, and runs in the first frame that finds it
  // enabled.
  EXPECT_EQ(take(), (std::vector<std::string>{"r:enable", "r:start", "r:fixed", "r:update", "r:late"}));
}

TEST_F(Lifecycle, TimeScaleZeroStopsFixedStepsButNotFrames) {
  scene().create_node("a")->add_component<Recorder>();
  engine.frame(Time::kFixedStep);
  take();
  engine.time().set_time_scale(0);
  double before = engine.time().time();
  for (int i = 0; i < 10; ++i) engine.frame(Time::kFixedStep);
  auto j = take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "r:fixed"), 0);
  EXPECT_EQ(std::count(j.begin(), j.end(), "r:update"), 10);
  // Exact equality is meant: at scale 0 nothing at all is added to the game time.
  EXPECT_EQ(engine.time().time(), before);
  EXPECT_FLOAT_EQ(engine.time().delta(), 0.0f);
  EXPECT_FLOAT_EQ(engine.time().unscaled_delta(), static_cast<float>(Time::kFixedStep));

  engine.time().set_time_scale(0.5f);
  for (int i = 0; i < 4; ++i) engine.frame(Time::kFixedStep);
  j = take();
  // Four frames at half speed add up to two fixed steps.
  EXPECT_EQ(std::count(j.begin(), j.end(), "r:fixed"), 2);
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
  // Requests the destruction from inside update, so the test can see whether the node is still
  // there for the rest of that call.
  struct Destroyer : Component {
    MNAU_COMPONENT(Destroyer)
   public:
    Ref<Node> victim;
    bool seen_alive_after_destroy = false;

   protected:
    void update() override {
      // The reference reads empty once the victim is gone, so later updates do nothing.
      if (!victim) return;
      victim->destroy();
      seen_alive_after_destroy = static_cast<bool>(victim);
    }
  };
  Node* victim = scene().create_node("victim");
  victim->add_component<Recorder>().tag = "v";
  Node* child = scene().create_node("child", victim);
  Ref<Node> child_ref = child;
  auto& d = scene().create_node("killer")->add_component<Destroyer>();
  d.victim = victim;
  Ref<Node> ref = victim;
  // Drops the awake and enable entries, which were written under the default tag before "v" was
  // set.
  take();

  engine.frame(Time::kFixedStep);
  EXPECT_TRUE(d.seen_alive_after_destroy);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(child_ref);
  auto j = take();
  // Once destroy is requested the object gets no further calls in that frame.
  EXPECT_EQ(j, (std::vector<std::string>{"v:start", "v:fixed", "v:update", "v:disable", "v:destroy"}));
  EXPECT_EQ(scene().find("victim"), nullptr);
}

TEST_F(Lifecycle, ANodeDestroyedBeforeItsFirstFrameNeverStarts) {
  Node* n = scene().create_node("short lived");
  n->add_component<Recorder>();
  n->destroy();
  // Taking after destroy matters: had disable been called right away, it would be discarded here
  // and the last check would fail.
  take();
  engine.frame(Time::kFixedStep);
  EXPECT_EQ(take(), (std::vector<std::string>{"r:disable", "r:destroy"}));
}

TEST_F(Lifecycle, DestroyedComponentLeavesItsNode) {
  Node* n = scene().create_node("a");
  auto& r = n->add_component<Recorder>();
  Ref<Component> ref = &r;
  engine.frame(Time::kFixedStep);
  take();
  r.destroy();
  EXPECT_TRUE(ref);
  engine.frame(Time::kFixedStep);
  EXPECT_FALSE(ref);
  // Only the component goes; n itself stays valid and can still be asked.
  EXPECT_EQ(n->get_component<Recorder>(), nullptr);
  EXPECT_EQ(take(), (std::vector<std::string>{"r:disable", "r:destroy"}));
}

// Types with none of the three frame calls of their own are left out of the update
// list; the others keep their order through disabling and enabling around them.
struct Quiet : Component {
  MNAU_COMPONENT(Quiet)
};
struct LateOnly : Component {
  MNAU_COMPONENT(LateOnly)
 public:
  std::string tag;

 protected:
  void late_update() override { journal().push_back(tag + ":late"); }
};
// Declares no calls of its own but has all three through Recorder, so detection must also notice
// inherited overrides.
struct InheritsUpdate : Recorder {
  MNAU_COMPONENT(InheritsUpdate)
};

TEST_F(Lifecycle, OnlyComponentsWithFrameCallsAreCalledAndInTheirOrder) {
  EXPECT_FALSE(Quiet().has_frame_calls());
  EXPECT_TRUE(LateOnly().has_frame_calls());
  EXPECT_TRUE(InheritsUpdate().has_frame_calls());
  Node* n = scene().create_node("n");
  auto& q1 = n->add_component<Quiet>();
  n->add_component<LateOnly>().tag = "late";
  auto& q2 = n->add_component<Quiet>();
  n->add_component<InheritsUpdate>().tag = "inherits";
  engine.frame(Time::kFixedStep);
  take();
  // Toggling the quiet components around the two listed ones must not shift those.
  q1.set_enabled(false);
  q2.set_enabled(false);
  q1.set_enabled(true);
  engine.frame(Time::kFixedStep);
  // Each phase finishes for all components before the next begins. In the late phase LateOnly
  // comes first because it was added first.
  EXPECT_EQ(take(), (std::vector<std::string>{"inherits:fixed", "inherits:update", "late:late", "inherits:late"}));
}

}  // namespace
