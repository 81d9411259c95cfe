// A long session in one process: 600 level plays, headless, each won by drawing its
// stored solution through the real pointer path, and the next one reached through the
// real scene switch (the result screen's Next button, pressed with the pointer). Levels
// without a layout are passed over as the level select would (the following level that
// has one is picked), so the run cycles through what exists and plays 1-600 in order
// once every layout does. Reports the resident memory after plays 10 and 600 and the
// growth between them; any play that is not won, a switch that does not happen or an
// error in the log fails the run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "app/autoplay.h"
#include "app/composition.h"
#include "app/host.h"
#include "core/game.h"
#include "core/level_numbers.h"
#include "core/menu.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/engine/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"

using namespace mnau;
namespace fs = std::filesystem;

namespace {

constexpr int kPlays = 600;
constexpr int kFirstMeasuredPlay = 10;
constexpr double kMaxGrowthMb = 5;

double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool has_layout(int level) {
  return fs::exists(fs::path(MNAU_BENCH_ASSETS) / "resources/levels" /
                    (game::level_object_name(game::layout_of_level(level)) + ".json"));
}

// The level after `level` that has a layout, round from 600 to 1.
int next_playable(int level) {
  for (int i = 1; i <= game::kLevelCount; ++i) {
    int next = (level + i - 1) % game::kLevelCount + 1;
    if (has_layout(next)) return next;
  }
  throw std::runtime_error("no level has a layout");
}

class Session {
 public:
  explicit Session(bool render) {
    platform::log::set_sink([this](platform::LogLevel level, std::string_view m) {
      if (level == platform::LogLevel::error && first_error_.empty()) first_error_ = std::string(m);
    });
    game::reset_game_state();
    app::HostOptions o;
    o.headless = true;
    o.no_ads = true;
    o.assets_dir = MNAU_BENCH_ASSETS;
    o.data_dir = data_;
    o.level = next_playable(0);
    // Drawn too, at a small size, so textures and the renderer's caches are soaked as
    // well. With SDL's software renderer: Mesa's llvmpipe keeps compiled shader variants
    // of its own (about 2 GB of heap after 50 plays, then flat) that would hide the game's.
    if (render) setenv("SDL_RENDER_DRIVER", "software", 1);
    o.render_headless = render;
    o.screen_width = render ? 960 : 1920;
    o.screen_height = render ? 540 : 1080;
    host_ = std::make_unique<app::Host>(o);
    host_->start();
  }
  ~Session() {
    host_.reset();
    platform::log::set_sink(nullptr);
    std::error_code ec;
    fs::remove_all(data_, ec);
  }

  // Plays the running level to its decision with its stored solution; "" when won.
  std::string play() {
    const int level = game::_menu::hrana_levelka;
    app::Autoplay::Options a;
    a.level = level;
    a.solution = true;
    a.solutions_dir = MNAU_DEFAULT_SOLUTIONS;
    app::Autoplay autoplay(std::move(a));
    for (int f = 0; f < 90 * 60; ++f) {
      frame();
      if (!autoplay.after_frame()) break;
    }
    app::AutoplayResult r = autoplay.result();
    if (r.outcome != "won") return "level " + std::to_string(level) + " was not won: " + r.json();
    seconds(3);  // the result screen comes in and its buttons take presses
    // Now and then the game asks for a rating over it; the player answers "later".
    if (shown("Canvas/rating_menu1")) {
      if (std::string e = press("Canvas/rating_menu1/okno/neskor_btn"); !e.empty()) return e;
      seconds(1.5);
    }
    return first_error_;
  }

  // Goes on to the following level with a layout: Next on the result screen when that
  // is where it leads, else the level picked as the level select does. "" when the
  // fresh scene is in with its cat.
  std::string switch_to_next() {
    const int played = game::_menu::hrana_levelka;
    const int target = next_playable(played);
    game::_game::macka = nullptr;
    // Next never leads to the last level: past 599 it goes back into the third block's
    // opening stretch (a level from 401 to 441), so 600 is picked as from the level select.
    if (target == played + 1 && game::_menu::levelka == target && target != game::kLevelCount) {
      if (std::string e = press("Canvas/well_done/buttons/continue_btn"); !e.empty()) return e;
    } else {
      game::_menu::hrana_levelka = target;
      menu().spusti_nacitanu_scenu();
    }
    for (int f = 0; f < 600 && !game::_game::macka; ++f) frame();
    if (!game::_game::macka) return "no cat in the scene after level " + std::to_string(played);
    if (game::_menu::hrana_levelka != target)
      return "level " + std::to_string(game::_menu::hrana_levelka) + " came after " + std::to_string(played) +
             ", not " + std::to_string(target);
    return first_error_;
  }

 private:
  void frame() { host_->frame(platform::Time::kFixedStep); }
  void seconds(double s) {
    for (int f = 0; f < static_cast<int>(s * 60); ++f) frame();
  }
  game::_menu& menu() { return *platform::Camera::main()->node().get_component<game::_menu>(); }

  bool shown(const std::string& path) {
    platform::Node* n = host_->engine().scenes().find(path);
    return n && n->active_in_hierarchy();
  }

  // A tap on an interface element through the pointer path.
  std::string press(const std::string& path) {
    platform::Node* n = host_->engine().scenes().find(path);
    auto* rect = n ? n->get_component<platform::RectTransform>() : nullptr;
    if (!rect || !n->active_in_hierarchy()) return path + " is not on the screen";
    platform::Vec2 at = rect->local_to_screen(rect->rect().center());
    platform::inject::pointer_down(at);
    frame();
    platform::inject::pointer_up(at);
    frame();
    return {};
  }

  fs::path data_ = fs::temp_directory_path() / ("mnau-soak-bench-" + std::to_string(std::random_device{}()));
  std::unique_ptr<app::Host> host_;
  std::string first_error_;
};

void BM_SixHundredLevelPlaysInOneProcess(benchmark::State& state) {
  for (auto _ : state) {
    Session s(state.range(0) != 0);
    double at_first = 0, at_last = 0;
    std::set<int> levels;
    for (int play = 1; play <= kPlays; ++play) {
      levels.insert(game::_menu::hrana_levelka);
      std::string error = s.play();
      if (error.empty() && play < kPlays) error = s.switch_to_next();
      if (!error.empty()) {
        state.SkipWithError(("play " + std::to_string(play) + ": " + error).c_str());
        return;
      }
      if (play == kFirstMeasuredPlay) at_first = resident_mb();
      if (play % 50 == 0) std::fprintf(stderr, "soak: play %d, level %d, RSS %.1f MB\n", play,
                                       game::_menu::hrana_levelka, resident_mb());
    }
    at_last = resident_mb();
    state.counters["rss_play10_MB"] = at_first;
    state.counters["rss_play600_MB"] = at_last;
    state.counters["growth_MB"] = at_last - at_first;
    state.counters["levels"] = static_cast<double>(levels.size());
    if (at_last - at_first > kMaxGrowthMb)
      state.SkipWithError(("resident memory grew by " + std::to_string(at_last - at_first) +
                           " MB from play 10 to play 600").c_str());
  }
}
// Argument: 1 draws every frame (at 960x540, software renderer), 0 draws nothing.
BENCHMARK(BM_SixHundredLevelPlaysInOneProcess)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
