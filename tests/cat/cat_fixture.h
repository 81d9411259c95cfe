#pragma once
// The real game scene with the real cat, and helpers to look at the cat's body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "cat/macka_controller.h"
#include "cat/sticky.h"
#include "core/game.h"
#include "core/menu.h"
#include "core/uroven_hodnoty.h"
#include "headless_game.h"
#include "log_lines.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/pathline/path_line.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/softbody/soft_body.h"

namespace mnau::test {

inline HeadlessGame::Options at_level(int level) {
  HeadlessGame::Options o;
  o.level = level;
  return o;
}

// Runs until the running level object exists (the cat is not placed yet).
inline void until_level(HeadlessGame& g) {
  for (int i = 0; i < 30 && !game::_menu::akt_uroven(); ++i) g.frames(1);
  ASSERT_NE(game::_menu::akt_uroven(), nullptr);
}

// Runs until the placed cat exists and has set itself up.
inline void until_cat(HeadlessGame& g) {
  g.until_cat();
  g.frames(1);
}

inline platform::Node& level_node() { return *game::_menu::akt_uroven(); }
inline platform::Node& cat() { return *game::_game::macka; }
inline game::macka_controller& controller() { return *cat().get_component<game::macka_controller>(); }
inline game::Sticky& sticky() { return *cat().get_component<game::Sticky>(); }
inline platform::SoftBody& cat_body() { return *cat().get_component<platform::SoftBody>(); }
inline platform::RigidBody2D& cat_rb() { return *cat().get_component<platform::RigidBody2D>(); }
inline platform::RigidBody2D& kruh_body() {
  return *game::_game::kruh->get_component<platform::RigidBody2D>();
}
inline game::uroven_hodnoty& hodnoty() {
  return *level_node().find("macka_poloha")->get_component<game::uroven_hodnoty>();
}
inline platform::RigidBody2D* rb(platform::Node* n) {
  return n ? n->get_component<platform::RigidBody2D>() : nullptr;
}

inline bool sprite_shown(const platform::Node& n) {
  auto* s = n.get_component<platform::SpriteRenderer>();
  return s && s->visible;
}

// Moves the whole cat (ring and centre) to a point, at rest.
inline void put_cat(platform::Vec2 at) {
  cat().set_position(platform::Vec3(at, 0));
  kruh_body().set_position(at);
  kruh_body().set_velocity({0, 0});
  cat_body().set_linear_velocity({0, 0});
}

// The main camera's view: centre and half size.
struct View {
  platform::Vec2 center, half;
};
inline View view() {
  auto* cam = platform::Camera::main();
  return {cam->node().position().xy(), cam->half_extents()};
}

// Extent of the ring's points.
struct Extent {
  float width = 0, height = 0, bottom = 0;
  float ratio() const { return height / width; }
};
inline Extent extent(const platform::SoftBody& sb) {
  float lo_x = 1e9f, hi_x = -1e9f, lo_y = 1e9f, hi_y = -1e9f;
  for (int i = 0; i < sb.point_count_built(); ++i) {
    platform::Vec2 p = sb.point_mass_at(i).position;
    lo_x = std::min(lo_x, p.x);
    hi_x = std::max(hi_x, p.x);
    lo_y = std::min(lo_y, p.y);
    hi_y = std::max(hi_y, p.y);
  }
  return {hi_x - lo_x, hi_y - lo_y, lo_y};
}
inline float fastest_point(const platform::SoftBody& sb) {
  float v = 0;
  for (int i = 0; i < sb.point_count_built(); ++i) v = std::max(v, sb.point_mass_at(i).velocity.length());
  return v;
}

// A static block in the running level (no rigid body: on the ground body).
inline platform::Node* block(const std::string& name, platform::Vec2 center, platform::Vec2 size,
                             float rotation = 0) {
  platform::Node* level = game::_menu::akt_uroven();
  platform::Node* n = level->scene()->create_node(name, level);
  n->set_position(platform::Vec3(center, 0));
  n->set_rotation(rotation);
  n->add_component<platform::BoxCollider2D>().set_size(size);
  return n;
}

// The level's hint strokes, in world space.
inline std::vector<std::vector<platform::Vec2>> hint_strokes() {
  std::vector<std::vector<platform::Vec2>> out;
  platform::Node* hint = level_node().find("hint");
  if (!hint) return out;
  for (auto* pl : hint->get_components_in_children<platform::PathLine>(true)) {
    std::vector<platform::Vec2> pts;
    for (platform::Vec2 v : pl->vertices()) pts.push_back(pl->node().transform_point(v));
    out.push_back(pts);
  }
  return out;
}

inline int count_calls(HeadlessGame& g, const std::string& line) {
  const auto& log = platform::AudioSystem::of(g.engine()).call_log();
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}

}  // namespace mnau::test
