// The busiest gadget layout's cost per physics step: the spawner's demo level in the real
// game scene, headless, with the released cat riding a pusher, ten yarn balls, three
// lasers, two pushers and twenty finished drawn lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/composition.h"
#include "app/host.h"
#include "cat/macka_controller.h"
#include "core/game.h"
#include "core/menu.h"
#include "drawing/draw_line.h"
#include "gadgets/rodidlo_skript.h"
#include "platform/engine/log.h"
#include "platform/pathline/path_line.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/resources/resources.h"
#include "platform/softbody/soft_body.h"

using namespace mnau;
using platform::Node;
using platform::Vec2;
using platform::Vec3;

namespace {

struct BusyGadgetLevel {
  std::filesystem::path data;
  std::unique_ptr<app::Host> host;

  explicit BusyGadgetLevel(bool gadgets) {
    platform::log::set_min_level(platform::LogLevel::error);
    data = std::filesystem::temp_directory_path() /
           ("mnau-gadgets-bench-" + std::to_string(std::random_device{}()));
    game::reset_game_state();
    app::HostOptions o;
    o.headless = true;
    o.assets_dir = MNAU_BENCH_ASSETS;
    o.data_dir = data;
    o.level = 24;
    host = std::make_unique<app::Host>(o);
    host->start();
    for (int i = 0; i < 120 && !game::_game::macka; ++i) frame();
    frame();
    Node& level = *game::_menu::akt_uroven();
    // The food waits on the upper shelf, out of the cat's reach: the level stays undecided.
    for (int k = 0; k < 3; ++k)
      if (Node* f = level.find(k == 0 ? "jedlo" : "jedlo" + std::to_string(k + 1)))
        f->set_position(Vec3(-8.0f + float(k), 1.3f, 0));
    game::_game::macka->get_component<game::macka_controller>()->odisti_macku();
    put_cat({6.5f, -2.9f});
    if (gadgets) {
      add("gadgets/posuvko", {6.5f, -2.4f}, 90);  // the cat rides up and drops back, over and over
      add("gadgets/posuvko", {-6.0f, -4.0f}, 0);
      for (int i = 0; i < 3; ++i) add("gadgets/laser", {-9.0f + 6.0f * float(i), 4.5f}, 0);
    }
    add_lines(level);
    add_balls(level);
    for (int i = 0; i < 180; ++i) frame();  // lines and balls settle
  }
  ~BusyGadgetLevel() {
    host.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  void frame() { host->frame(platform::Time::kFixedStep); }

  Node& add(const std::string& prefab, Vec2 at, float rotation) {
    Node* n = platform::instantiate(platform::Resources::current().prefab(prefab), game::_menu::akt_uroven());
    n->set_position(Vec3(at, 0));
    n->set_rotation(rotation);
    return *n;
  }
  void put_cat(Vec2 at) {
    game::_game::macka->set_position(Vec3(at, 0));
    auto* k = game::_game::kruh->get_component<platform::RigidBody2D>();
    k->set_position(at);
    k->set_velocity({0, 0});
    game::_game::macka->get_component<platform::SoftBody>()->set_linear_velocity({0, 0});
  }
  // Finished strokes of the line template, 12 vertices each, piled on the floors.
  void add_lines(Node& level) {
    Node* vzor = game::DrawLine::find()->node().find("ciara_vzor01");
    for (int i = 0; i < 20; ++i) {
      Node* line = platform::instantiate(*vzor, &level);
      line->set_name("ciara");
      auto* path = line->get_component<platform::PathLine>();
      const float x0 = i < 10 ? -9.5f : 4.0f, y = -4.2f + 0.45f * float(i % 10);
      std::vector<Vec2> v;
      for (int k = 0; k < 12; ++k) v.push_back({x0 + 0.45f * float(k), y + 0.05f * float(k % 3)});
      path->set_vertices(v);
      line->set_active(true);
      path->full_rebuild();
      line->get_component<platform::RigidBody2D>()->set_simulated(true);
    }
  }
  // Ten balls from the spawner, moved onto the left floor, where a stopper keeps them
  // out of the pit (the spawner's own later balls drop through it and vanish).
  void add_balls(Node& level) {
    Node* stopper = level.scene()->create_node("zarazka_lavicka", &level);
    stopper->set_position(Vec3(-2.3f, -2.6f, 0));
    stopper->add_component<platform::BoxCollider2D>().set_size({0.4f, 4.0f});
    Node& spawner = *level.find("rodidlo");
    auto* s = spawner.get_component<game::rodidlo_skript>();
    for (int i = 0; i < 10; ++i) {
      s->vytvor_klbko();
      Node* ball = spawner.children().back();
      ball->set_position(Vec3(-8.5f + 0.6f * float(i), -1.0f + 0.7f * float(i % 3), 0));
    }
  }
};

void BM_BusiestGadgetLevelStep(benchmark::State& state) {
  BusyGadgetLevel l(state.range(0) != 0);
  for (auto _ : state) l.frame();
  // What was in the level at the end, so the figure says what it measured.
  int balls = 0, lines = 0;
  for (Node* c : game::_menu::akt_uroven()->find("rodidlo")->children())
    balls += c->active_self() && c->name().rfind("klbko_vzor", 0) == 0;
  for (Node* c : game::_menu::akt_uroven()->children()) lines += c->name() == "ciara";
  state.counters["balls"] = balls;
  state.counters["lines"] = lines;
}
// 1: as described; 0: the same without the lasers and pushers (the cat resting), to compare.
BENCHMARK(BM_BusiestGadgetLevelStep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
