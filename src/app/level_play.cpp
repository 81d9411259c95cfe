/*
 * Runs a level on a throwaway headless host with an autoplay hooked in after each frame, and
 * returns the outcome with the ink spent. The hook must be set before Host::run(), which loads the
 * level itself. Ink spent is the drop in a static counter from the frame drawing opens to the
 * run's end.
 */
#include "app/level_play.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "app/composition.h"
#include "app/host.h"
#include "core/game.h"
#include "drawing/draw_line.h"

namespace mnau::app {

namespace {

// Far more than any level's budget, and a whole number in single precision.
constexpr float kUnlimitedInk = 100000;

}  // namespace

PlayHost::PlayHost(int level, double seconds, const std::filesystem::path& assets_dir) {
  static int n = 0;
  // The process id separates processes and the counter separates plays within one, so no two share
  // a store.
  data_dir_ = std::filesystem::temp_directory_path() /
              ("mnau-play-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  std::filesystem::create_directories(data_dir_);
  game::reset_game_state();
  HostOptions o;
  o.headless = true;
  o.assets_dir = assets_dir;
  o.data_dir = data_dir_;
  o.level = level;
  o.seconds = seconds;
  try {
    host_ = std::make_unique<Host>(o);
  } catch (...) {
    // The destructor does not run when the constructor throws; the error_code form keeps a failed
    // removal from replacing the host's exception.
    std::error_code ec;
    std::filesystem::remove_all(data_dir_, ec);
    throw;
  }
}

PlayHost::~PlayHost() {
  host_.reset();  // the store closes before its folder goes
  std::error_code ec;
  std::filesystem::remove_all(data_dir_, ec);
}

Play play_level(int level, std::vector<Stroke> strokes, const PlayOptions& options) {
  PlayHost play_host(level, options.seconds, options.assets_dir);
  Host& host = play_host.host();
  Autoplay::Options a;
  a.level = level;
  a.strokes = std::move(strokes);
  Autoplay autoplay(std::move(a));
  // The ink at hand once the cat is placed (drawing opens then), before any stroke.
  float ink_at_start = -1;
  host.set_after_frame([&] {
    using game::DrawLine;
    // The -1 start value makes this run once, before the autoplay acts on the same frame;
    // refilling later would hide ink spent.
    if (ink_at_start < 0 && game::_game::kreslenie_dovolene) {
      if (options.unlimited_ink) {
        DrawLine::mnozstvo_atramentu = kUnlimitedInk;
        if (DrawLine* d = DrawLine::find()) d->mnozstvo_atramentu_zac = kUnlimitedInk;
      }
      ink_at_start = DrawLine::mnozstvo_atramentu;
    }
    return autoplay.after_frame();
  });
  host.run();
  // The hook refers to locals that are destroyed before the host.
  host.set_after_frame(nullptr);
  Play out;
  out.result = autoplay.result();
  // Stays 0 if drawing never opened; from 100000 down to 99958 gives 42.
  if (ink_at_start >= 0)
    out.ink_used = static_cast<int>(std::lround(ink_at_start - game::DrawLine::mnozstvo_atramentu));
  return out;
}

std::string describe(const AutoplayResult& r) {
  char buf[64];
  if (r.outcome == "won") std::snprintf(buf, sizeof buf, "won %d*", r.stars);
  else std::snprintf(buf, sizeof buf, "%s %.1f s", r.outcome.c_str(), r.seconds);
  return buf;
}

std::vector<Stroke> perturbed(const std::vector<Stroke>& strokes, uint32_t seed, float radius) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> angle(0, 6.2831853f), share(0, 1);
  std::vector<Stroke> out = strokes;
  for (Stroke& s : out)
    for (platform::Vec2& p : s) {
      // Uniform over the disc, not crowded at its centre.
      float r = radius * std::sqrt(share(rng)), t = angle(rng);
      // A share of 0.25 at radius 0.15 gives r = 0.075: a quarter of the points within half the
      // radius.
      p.x += r * std::cos(t);
      p.y += r * std::sin(t);
    }
  return out;
}

}  // namespace mnau::app
