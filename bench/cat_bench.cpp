// The real cat's cost per physics step: level 1 of the game scene, headless, with the
// cat released - resting on the floor, and rolling down a long drawn line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "app/composition.h"
#include "app/host.h"
#include "cat/macka_controller.h"
#include "core/game.h"
#include "core/menu.h"
#include "platform/engine/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/softbody/soft_body.h"

using namespace mnau;

namespace {

// Runs level 1 headless, from start-up to the release of the cat. Each benchmark builds its own,
// prepares the scene untimed, then times frame(), which advances the host by one fixed step.
struct Level {
  std::filesystem::path data;
  std::unique_ptr<app::Host> host;

  Level() {
    platform::log::set_min_level(platform::LogLevel::error);
    data =
        std::filesystem::temp_directory_path() / ("mnau-cat-bench-" + std::to_string(std::random_device{}()));
    game::reset_game_state();
    app::HostOptions o;
    o.headless = true;
    o.assets_dir = MNAU_BENCH_ASSETS;
    o.data_dir = data;
    o.level = 1;
    host = std::make_unique<app::Host>(o);
    host->start();
    // The cat is not there right after start(), so frames run until it appears, 120 at most.
    for (int i = 0; i < 120 && !game::_game::macka; ++i) frame();
    frame();
    game::_game::macka->get_component<game::macka_controller>()->odisti_macku();
  }
  ~Level() {
    // The host goes before its data folder is deleted; the error_code overload keeps a failed
    // delete from throwing in the destructor.
    host.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  void frame() { host->frame(platform::Time::kFixedStep); }
  // The soft body and the kruh rigid body are placed together and both stopped, or speed from the
  // last roll would carry into the next.
  void put_cat(platform::Vec2 at) {
    game::_game::macka->set_position(platform::Vec3(at, 0));
    auto* k = game::_game::kruh->get_component<platform::RigidBody2D>();
    k->set_position(at);
    k->set_velocity({0, 0});
    game::_game::macka->get_component<platform::SoftBody>()->set_linear_velocity({0, 0});
  }
};

void BM_CatAtRest(benchmark::State& state) {
  Level l;
  for (int i = 0; i < 240; ++i) l.frame();  // fallen and settled on the floor
  for (auto _ : state) l.frame();
}
BENCHMARK(BM_CatAtRest)->Unit(benchmark::kMicrosecond);

void BM_CatRollingDownALine(benchmark::State& state) {
  Level l;
  platform::Node* level = game::_menu::akt_uroven();
  platform::Node* line = level->scene()->create_node("ciara", level);
  line->set_position(platform::Vec3(0, 0, 0));
  line->set_rotation(-15);
  line->add_component<platform::BoxCollider2D>().set_size({18, 0.28f});
  int n = 0;
  for (auto _ : state) {
    // Frames 0, 120, 240 and so on put the cat back, untimed. At x = -7 the line's middle is 7 *
    // tan 15° = 1.9 high, so a start at 3.2 is just above its upper end.
    if (n++ % 120 == 0) {
      state.PauseTiming();
      l.put_cat({-7, 3.2f});
      state.ResumeTiming();
    }
    l.frame();
  }
}
BENCHMARK(BM_CatRollingDownALine)->Unit(benchmark::kMicrosecond);

// The baseline: take it from BM_CatAtRest to get the cat's share of a step.
void BM_LevelWithoutTheCat(benchmark::State& state) {
  Level l;
  game::_game::macka->set_active(false);
  game::_game::kruh->set_active(false);
  for (auto _ : state) l.frame();
}
BENCHMARK(BM_LevelWithoutTheCat)->Unit(benchmark::kMicrosecond);

}  // namespace
