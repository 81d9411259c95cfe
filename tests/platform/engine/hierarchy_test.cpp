/*
 * Checks the node tree: lookup by path and name, reparenting, sibling order, copying of subtrees,
 * and references to destroyed nodes. Each test builds a small tree in the active scene of its own
 * engine and reads the result back through the node calls. Most checks need no frame, because tree
 * changes show at once; destruction is the exception and needs engine.frame to finish.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "recorder.h"

using namespace mnau::platform;
using mnau::test::journal;
using mnau::test::Recorder;

namespace {

class Hierarchy : public ::testing::Test {
 protected:
  Engine engine;
  Scene& scene() { return engine.scenes().active(); }
};

TEST_F(Hierarchy, FindsByPathAndNameIncludingInactiveObjects) {
  Node* canvas = scene().create_node("Canvas");
  Node* ui = scene().create_node("game_ui", canvas);
  Node* bar = scene().create_node("bar", ui);
  Node* mask = scene().create_node("maska", bar);
  // Switching off one middle node makes everything below it inactive in the hierarchy, while mask
  // keeps its own flag. The lookups below must not be affected by either.
  ui->set_active(false);
  // A scene path starts with the name of a root node; a path given to a node starts with one of
  // its children.
  EXPECT_EQ(scene().find("Canvas/game_ui/bar"), bar);
  EXPECT_EQ(bar->find("maska"), mask);
  EXPECT_EQ(canvas->find("game_ui/bar/maska"), mask);
  EXPECT_EQ(canvas->find_descendant("maska"), mask);
  EXPECT_EQ(scene().find("Canvas/missing"), nullptr);
  EXPECT_EQ(engine.scenes().find_by_name("maska"), mask);
  EXPECT_EQ(mask->path(), "Canvas/game_ui/bar/maska");
  EXPECT_FALSE(mask->active_in_hierarchy());
  EXPECT_TRUE(mask->active_self());
}

TEST_F(Hierarchy, ReparentKeepsWorldPose) {
  Node* a = scene().create_node("a");
  a->set_local_position({2, 3, 0});
  a->set_local_rotation(90);
  a->set_local_scale({2, 2, 1});
  Node* b = scene().create_node("b");
  b->set_local_position({5, -1, 1});
  b->set_local_rotation(30);

  b->set_parent(a);
  EXPECT_NEAR(b->position().x, 5, 1e-4);
  EXPECT_NEAR(b->position().y, -1, 1e-4);
  EXPECT_NEAR(b->position().z, 1, 1e-4);
  EXPECT_NEAR(b->rotation(), 30, 1e-4);
  // b had a world scale of 1 and its new parent scales by 2, so its local scale must become 0.5 to
  // look the same.
  EXPECT_NEAR(b->lossy_scale().x, 1, 1e-4);
  EXPECT_NEAR(b->local_scale().x, 0.5f, 1e-4);

  // Without keep_world the local values stay and the world pose follows the parent.
  Node* c = scene().create_node("c");
  c->set_local_position({1, 0, 0});
  c->set_parent(a, false);
  // The local (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2), then moved by (2,
  // 3) to (2, 5).
  EXPECT_NEAR(c->position().x, 2, 1e-4);
  EXPECT_NEAR(c->position().y, 5, 1e-4);

  // c is already a child of a, so this would close a cycle and must be refused.
  EXPECT_THROW(a->set_parent(c), std::logic_error);
}

TEST_F(Hierarchy, SiblingOrderAndRename) {
  Node* p = scene().create_node("p");
  Node* x = scene().create_node("x", p);
  Node* y = scene().create_node("y", p);
  Node* z = scene().create_node("z", p);
  z->set_sibling_index(0);
  EXPECT_EQ(p->child(0), z);
  // Moving z to the front gives z, x, y, so y slides from index 1 to 2 without being touched.
  EXPECT_EQ(y->sibling_index(), 2);
  x->set_as_last_sibling();
  EXPECT_EQ(p->child(2), x);
  x->set_name("renamed");
  EXPECT_EQ(p->find("renamed"), x);
}

TEST_F(Hierarchy, CopyRemapsReferencesInsideTheSubtreeOnly) {
  Node* outside = scene().create_node("outside");
  Node* root = scene().create_node("root");
  root->set_local_position({1, 2, 0});
  Node* inner = scene().create_node("inner", root);
  inner->set_active(false);
  auto& r1 = root->add_component<Recorder>();
  r1.tag = "root";
  r1.target = inner;
  auto& r2 = inner->add_component<Recorder>();
  r2.tag = "inner";
  r2.target = outside;
  auto& r3 = scene().create_node("self", root)->add_component<Recorder>();
  // The three targets cover the cases: a node below the copied root, a node outside it, and the
  // copied root itself.
  r3.target = root;

  Node* parent = scene().create_node("parent");
  parent->set_local_position({10, 0, 0});
  Node* copy = instantiate(*root, parent);
  EXPECT_EQ(copy->parent(), parent);
  EXPECT_EQ(copy->name(), "root");
  EXPECT_NEAR(copy->position().x, 11, 1e-5);  // local transform kept

  auto* c1 = copy->get_component<Recorder>();
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(c1->tag, "root");
  EXPECT_EQ(c1->target.get(), copy->find("inner"));
  EXPECT_NE(c1->target.get(), inner);
  auto* c2 = copy->find("inner")->get_component<Recorder>();
  // A target outside the copied subtree has no counterpart in the copy, so both recorders go on
  // pointing at the same node.
  EXPECT_EQ(c2->target.get(), outside);
  EXPECT_FALSE(copy->find("inner")->active_self());
  EXPECT_EQ(copy->find("self")->get_component<Recorder>()->target.get(), copy);
}

TEST_F(Hierarchy, CopyOfARunningSubtreeWakesOnlyActiveParts) {
  Node* root = scene().create_node("root");
  root->add_component<Recorder>().tag = "a";
  Node* off = scene().create_node("off", root);
  off->set_active(false);
  off->add_component<Recorder>().tag = "b";
  // This fixture does not clear the shared journal by itself, and creating the originals has
  // already written to it.
  journal().clear();
  instantiate(*root, nullptr);
  // The copy carries its tag before it wakes, hence "a:awake" rather than the default "r:awake".
  // The copy of "off" is inactive too, so nothing tagged "b" appears.
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:awake", "a:enable"}));
}

TEST_F(Hierarchy, RefReadsEmptyAfterDestroyOfAncestor) {
  Node* a = scene().create_node("a");
  Node* b = scene().create_node("b", a);
  auto& comp = b->add_component<Recorder>();
  Ref<Node> rb = b;
  Ref<Recorder> rc = &comp;
  a->destroy();
  EXPECT_TRUE(a->destroy_pending());
  EXPECT_TRUE(b->destroy_pending());
  // Destroying a marks its whole subtree at once, but the references stay usable until the frame
  // has run. After that the raw pointers a and b must not be used.
  EXPECT_TRUE(rb);
  engine.frame(Time::kFixedStep);
  EXPECT_FALSE(rb);
  EXPECT_FALSE(rc);
  EXPECT_EQ(rb.get(), nullptr);
}

TEST_F(Hierarchy, LayersAndComponentSearches) {
  Node* a = scene().create_node("a");
  Node* b = scene().create_node("b", a);
  b->set_layer(5);
  b->add_component<Recorder>();
  b->set_active(false);
  // The search skips inactive nodes unless true is passed.
  EXPECT_EQ(a->get_component_in_children<Recorder>(), nullptr);
  EXPECT_NE(a->get_component_in_children<Recorder>(true), nullptr);
  // The upward search begins at the node itself, and finds the component although b is inactive.
  EXPECT_EQ(b->get_component_in_parent<Recorder>(), b->get_component<Recorder>());
  EXPECT_EQ(b->layer(), 5);
}

}  // namespace
