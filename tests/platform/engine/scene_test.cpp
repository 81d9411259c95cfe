/*
 * Checks how scenes replace one another, at once or at the end of a frame, and what outlives the
 * change. The fixture's builder makes every named scene with one root, "content_" plus the name,
 * whose Recorder is tagged with that name. Tests request a load, run engine.frame and then look at
 * the active scene, the journal and the number of builds.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "recorder.h"

using namespace mnau::platform;
using mnau::test::journal;
using mnau::test::Recorder;

namespace {

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    journal().clear();
    engine.scenes().set_builder([this](Engine& e, const std::string& name) {
      ++builds;
      auto s = std::make_unique<Scene>(&e, name);
      Node* n = s->create_node("content_" + name);
      // The scene is not running while it is built, so this tag is in place before awake and the
      // journal reads "game:awake".
      n->add_component<Recorder>().tag = name;
      return s;
    });
  }
  Engine engine;
  int builds = 0;
};

TEST_F(Scenes, SingleLoadReplacesEverythingButSurvivors) {
  engine.scenes().load_now("one");
  Node* keep = engine.scenes().active().create_node("Canvas_singleton");
  engine.scenes().keep_across_loads(*keep);
  // References are needed to ask about nodes after the switch, when a raw pointer to a removed
  // node would dangle.
  Ref<Node> keep_ref = keep;
  Ref<Node> old = engine.scenes().find("content_one");
  ASSERT_TRUE(old);

  engine.scenes().load("two");
  EXPECT_EQ(engine.scenes().active().name(), "one");  // at the end of the frame
  engine.frame(Time::kFixedStep);
  EXPECT_EQ(engine.scenes().active().name(), "two");
  EXPECT_FALSE(old);
  EXPECT_TRUE(keep_ref);
  EXPECT_NE(engine.scenes().find("content_two"), nullptr);
  EXPECT_EQ(engine.scenes().find("Canvas_singleton"), keep);

  // Loading the same scene again must neither drop the kept node nor add a second one.
  engine.scenes().load("two");
  engine.frame(Time::kFixedStep);
  int survivors = 0;
  for (Node* r : engine.scenes().persistent().root_nodes()) survivors += r->name() == "Canvas_singleton";
  EXPECT_EQ(survivors, 1);
  EXPECT_TRUE(keep_ref);
}

TEST_F(Scenes, BackgroundLoadIsHeldThenActivatesAtTheEndOfTheReleasingFrame) {
  engine.scenes().load_now("menu");
  auto op = engine.scenes().load_in_background("game");
  EXPECT_FALSE(op->allow_activation);
  for (int i = 0; i < 30; ++i) engine.frame(Time::kFixedStep);
  // One build for the menu and one for the game, however many frames the load is held.
  EXPECT_EQ(builds, 2);  // prepared once
  // Progress stops at 0.9 until activation is allowed, so waiting for 1 before releasing would
  // never end.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->is_done());
  EXPECT_EQ(engine.scenes().active().name(), "menu");
  // The prepared scene is not running yet.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "game:awake"), 0);

  // Released during a frame's update: the switch happens at that frame's end.
  struct Releaser : Component {
    MNAU_COMPONENT(Releaser)
   public:
    std::shared_ptr<SceneLoad> op;
    std::string scene_seen;

   protected:
    void update() override {
      op->allow_activation = true;
      scene_seen = engine()->scenes().active().name();
    }
  };
  auto& rel = engine.scenes().active().create_node("button")->add_component<Releaser>();
  // The test and the component share one operation, so the release made in update is visible here
  // through op.
  rel.op = op;
  Ref<Releaser> rel_ref = &rel;
  engine.frame(Time::kFixedStep);
  EXPECT_FALSE(rel_ref);  // the old scene is gone
  EXPECT_TRUE(op->is_done());
  EXPECT_EQ(engine.scenes().active().name(), "game");
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "game:awake"), 1);
  // The switch comes at the very end of the frame, so none of that frame's time counts for the new
  // scene.
  EXPECT_NEAR(engine.time().time_since_scene_load(), 0.0, 1e-9);
  engine.frame(Time::kFixedStep);
  EXPECT_NEAR(engine.time().time_since_scene_load(), Time::kFixedStep, 1e-9);
}

TEST_F(Scenes, TheRunsLastFrameLeavesABackgroundLoadUnpreparedButStillSwitches) {
  engine.scenes().load_now("menu");
  auto op = engine.scenes().load_in_background("game");
  // Has to be called before the frame it applies to; that frame then skips building the game
  // scene.
  engine.scenes().end_with_this_frame();
  engine.frame(Time::kFixedStep);
  EXPECT_EQ(builds, 1);  // the menu only
  EXPECT_FLOAT_EQ(op->progress(), 0.0f);
  // A plain load asked for in that frame is still carried out.
  engine.scenes().load("two");
  engine.frame(Time::kFixedStep);
  // The game load was never released, so it does not compete with this one.
  EXPECT_EQ(engine.scenes().active().name(), "two");
}

}  // namespace
