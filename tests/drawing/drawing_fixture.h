#pragma once
// A level of the real game scene, ready for drawing: either through the real pointer
// path (screen pixels through the camera) or by feeding DrawLine's frame step exact
// world points between frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/composition.h"
#include "core/game.h"
#include "core/menu.h"
#include "drawing/draw_line.h"
#include "headless_game.h"
#include "log_lines.h"
#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/pathline/path_line.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/event_system.h"

namespace mnau::test {

class DrawingLevel {
 public:
  explicit DrawingLevel(int level = 1) : g_(options(level)) {
    // Drawing starts once the cat is placed, the start-up pause is over and the
    // opening cover is gone.
    for (int i = 0; i < 240 && !ready(); ++i) g_.frames(1);
    if (!ready()) throw std::runtime_error("drawing never became possible");
  }

  HeadlessGame& g() { return g_; }
  game::DrawLine& dl() { return *game::DrawLine::find(); }
  platform::Node& level() { return *game::_menu::akt_uroven(); }

  // The lines drawn so far, oldest first.
  std::vector<platform::Node*> lines() {
    std::vector<platform::Node*> out;
    for (platform::Node* c : dl().node().children())
      if (c->name() == "ciara" && !c->destroy_pending()) out.push_back(c);
    return out;
  }
  platform::Node& line() {
    auto l = lines();
    if (l.empty()) throw std::runtime_error("no line drawn");
    return *l.back();
  }
  platform::PathLine& path() { return *line().get_component<platform::PathLine>(); }
  platform::RigidBody2D& body() { return *line().get_component<platform::RigidBody2D>(); }

  // A static wall (a box collider in the level) centred at c.
  platform::Node& wall(platform::Vec2 c, platform::Vec2 size, const std::string& name = "stena_test") {
    platform::Node* n = level().scene()->create_node(name);
    n->set_parent(&level(), false);
    n->set_position(platform::Vec3(c, 0));
    n->set_layer(11);  // "prekazka"
    n->add_component<platform::BoxCollider2D>().set_size(size);
    return *n;
  }

  // --- the frame step fed exact world points, one frame each ---
  void press(platform::Vec2 p) { step({true, true, false, p}); }
  void hold(platform::Vec2 p) { step({false, true, false, p}); }
  void release(platform::Vec2 p) { step({false, false, true, p}); }
  // Press at the first point, then one frame per point, release at the last.
  void stroke(const std::vector<platform::Vec2>& pts) {
    press(pts.front());
    for (size_t i = 1; i < pts.size(); ++i) hold(pts[i]);
    release(pts.back());
  }
  // Points from a to b, `step` apart (b included).
  static std::vector<platform::Vec2> along(platform::Vec2 a, platform::Vec2 b, float step) {
    std::vector<platform::Vec2> out;
    float len = platform::Vec2::distance(a, b);
    int n = std::max(1, static_cast<int>(std::ceil(len / step)));
    for (int i = 1; i <= n; ++i) out.push_back(platform::Vec2::lerp(a, b, static_cast<float>(i) / n));
    return out;
  }

 private:
  static HeadlessGame::Options options(int level) {
    game::reset_game_state();
    HeadlessGame::Options o;
    o.level = level;
    return o;
  }
  bool ready() {
    return game::_game::kreslenie_dovolene && !game::_game::kreslenie_pozastavene && game::DrawLine::find() &&
           !platform::EventSystem::of(g_.engine()).raycast(g_.world_to_screen({0, 0}));
  }
  void step(game::DrawLine::Pointer in) {
    dl().krok(in);
    g_.frames(1);
  }
  HeadlessGame g_;
};

}  // namespace mnau::test
