// Level layouts as the game loads them: static blocks that stand on one another touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/menu.h"
#include "headless_game.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/resources/resources.h"

using namespace mnau;
using platform::Node;
using platform::Vec2;

namespace {

struct Box {
  std::string name;
  float left, right, bottom, top;
};

// World boxes of the level's upright static box colliders.
std::vector<Box> upright_static_boxes(const Node& level) {
  std::vector<Box> out;
  for (auto* c : level.get_components_in_children<platform::BoxCollider2D>(true)) {
    const Node& n = c->node();
    if (n.get_component_in_parent<platform::RigidBody2D>() || c->is_trigger() || std::fmod(std::fabs(n.rotation() + c->angle()), 90.0f) > 1e-3f) continue;
    Box b{n.name(), 1e9f, -1e9f, 1e9f, -1e9f};
    for (Vec2 corner : {Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f}, Vec2{-0.5f, 0.5f}, Vec2{0.5f, 0.5f}}) {
      Vec2 w = n.transform_point(c->offset() + Vec2{corner.x * c->size().x, corner.y * c->size().y});
      b.left = std::min(b.left, w.x);
      b.right = std::max(b.right, w.x);
      b.bottom = std::min(b.bottom, w.y);
      b.top = std::max(b.top, w.y);
    }
    out.push_back(b);
  }
  return out;
}

TEST(LevelContent, NoBlockHoversJustAboveTheBlockUnderIt) {
  test::HeadlessGame g;
  int checked = 0;
  auto& resources = platform::Resources::current();
  for (int layout = 0; layout <= 200; ++layout) {
    const std::string name = game::_menu::nazov_sceny_podla_lev(layout);
    if (!resources.has_resource("levels/" + name)) continue;  // layouts still being authored
    SCOPED_TRACE(name);
    ++checked;
    std::vector<Box> boxes = upright_static_boxes(resources.resource("levels/" + name));
    for (const Box& a : boxes)
      for (const Box& b : boxes) {
        bool over = a.left < b.right - 1e-4f && a.right > b.left + 1e-4f;
        float gap = a.bottom - b.top;
        // A real gap is made for the cat to pass; a sliver is a wall that misses its floor.
        EXPECT_FALSE(over && gap > 1e-3f && gap < 0.5f) << a.name << " hangs " << gap << " above " << b.name;
      }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
