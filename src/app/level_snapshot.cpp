#include "app/level_snapshot.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/composition.h"
#include "app/forked.h"
#include "app/host.h"
#include "core/menu.h"
#include "gadgets/kmitanie_skript.h"
#include "gadgets/odpratavac_skript.h"
#include "gadgets/posuvko_skript.h"
#include "gadgets/rodidlo_skript.h"
#include "gadgets/vypustac_vody_skript.h"
#include "platform/engine/node.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/resources/resources.h"
#include "platform/ui/event_system.h"

namespace mnau::app {

namespace {

using platform::Node;

constexpr double kStep = platform::Time::kFixedStep;
constexpr double kMaxSecondsToDraw = 5;  // the cat is placed at 0.2 s, drawing follows 0.3 s later
// A body that stays this close to where it was for a second is at rest; a resting cat's
// ring trembles well below it.
constexpr float kStillDistance = 0.01f, kStillTurn = 1;  // units, degrees
constexpr int kStillFrames = 60;

// Ends a play early once the level can no longer change: no simulated body that is not
// static has left its place for a second (judged by where it is, not by the velocity it
// reports: a body held by its constraints may report one; and against where it was at
// the start of the second, so a slow creep counts as motion). A gadget that moves things
// on its own or on a timer (spawner, pusher, sweeper, drain and its water, moving parts)
// can start motion from rest, so a level with one is never taken as settled.
class Stillness {
 public:
  // Whether a level can settle at all, asked once for its held state (no play adds or
  // removes a gadget before it ends).
  static bool possible_in(const Node* level) { return level && !has_moving_gadget(*level); }
  explicit Stillness(bool possible) : possible_(possible) {}

  // Called once a frame; true once the level has been still long enough.
  bool settled(platform::Engine& engine) {
    if (!possible_) return false;
    platform::PhysicsWorld* world = platform::PhysicsWorld::of(engine.scenes().active());
    if (!world) return false;
    now_.clear();  // kept from frame to frame: no allocation once it has grown
    bool still = true;
    for (const platform::RigidBody2D* b : world->bodies()) {
      if (!b->simulated() || b->body_type() == platform::BodyType::Static) continue;
      platform::Vec3 p = b->node().position();
      Pose pose{b, {p.x, p.y}, b->node().rotation()};
      const Pose* was = still ? anchor_of(b, now_.size()) : nullptr;
      still = still && was && platform::Vec2::distance(pose.at, was->at) <= kStillDistance &&
              std::fabs(pose.turn - was->turn) <= kStillTurn;
      now_.push_back(pose);
    }
    if (still) return ++still_frames_ >= kStillFrames;
    std::swap(anchor_, now_);  // something moved (or appeared): the second starts again
    still_frames_ = 0;
    return false;
  }

 private:
  struct Pose {
    const platform::RigidBody2D* body;
    platform::Vec2 at;
    float turn;
  };
  // Where the body was at the start of the second; bodies keep their order, so it is
  // looked for at its own place first.
  const Pose* anchor_of(const platform::RigidBody2D* b, size_t place) const {
    if (place < anchor_.size() && anchor_[place].body == b) return &anchor_[place];
    for (const Pose& p : anchor_)
      if (p.body == b) return &p;
    return nullptr;
  }
  static bool has_moving_gadget(const Node& level) {
    return level.get_component_in_children<game::rodidlo_skript>(true) ||
           level.get_component_in_children<game::posuvko_skript>(true) ||
           level.get_component_in_children<game::odpratavac_skript>(true) ||
           level.get_component_in_children<game::vypustac_vody_skript>(true) ||
           level.get_component_in_children<game::kmitanie_skript>(true);
  }
  bool possible_ = false;
  int still_frames_ = 0;
  std::vector<Pose> anchor_, now_;
};

// Runs in the forked copy: the autoplay's first call is for the frame the snapshot stopped
// after, exactly as in a play started afresh.
AutoplayResult continue_play(Host& host, int level, bool may_settle, const std::vector<Stroke>& strokes,
                             double seconds) {
  Autoplay::Options o;
  o.level = level;
  o.strokes = strokes;
  Autoplay autoplay(std::move(o));
  Stillness stillness(may_settle);
  platform::Engine& engine = host.engine();
  bool going = autoplay.after_frame();
  bool resting = false;
  while (going && engine.time().time() + 1e-9 < seconds) {
    host.frame(kStep);
    going = autoplay.after_frame();
    if (going && autoplay.done_drawing() && !resting) {
      // Past the last stroke no one points at the interface any more.
      platform::EventSystem::of(engine).set_resting(true);
      resting = true;
    }
    if (going && autoplay.done_drawing() && stillness.settled(engine)) {
      AutoplayResult r = autoplay.result();
      r.outcome = "settled";
      return r;
    }
  }
  return autoplay.result();
}

std::string encode(const AutoplayResult& r) {
  std::ostringstream o;
  o.precision(9);
  o << r.outcome << ' ' << r.stars << ' ' << r.score << ' ' << r.fill_amount << ' ' << r.strokes << ' '
    << r.vertices << ' ' << r.seconds;
  return o.str();
}

AutoplayResult decode(int level, const std::string& text) {
  AutoplayResult r;
  r.level = level;
  std::istringstream in(text);
  if (!(in >> r.outcome >> r.stars >> r.score >> r.fill_amount >> r.strokes >> r.vertices >> r.seconds))
    throw std::runtime_error("a play of level " + std::to_string(level) + " reported \"" + text + "\"");
  return r;
}

}  // namespace

std::unique_ptr<Host> snapshot_host(const std::filesystem::path& assets_dir, bool read_ahead) {
  game::reset_game_state();
  HostOptions o;
  o.headless = true;
  o.assets_dir = assets_dir;
  // No data folder: a headless host keeps the progress in memory, so every level starts
  // as a new player and every play (a copy of the process) keeps what it saves to itself.
  // No play switches scenes (it ends at the level's decision), so the copy every scene
  // prepares of its successor, with the level select's pages, would only cost.
  o.prepare_next_scene = false;
  auto host = std::make_unique<Host>(o);
  if (read_ahead) {
    try {
      // Built and dropped before it ever runs: what stays is the content it read.
      (void)platform::Resources::current().build_scene(host->engine(), game::kGameScene);
    } catch (const std::exception&) {
      // Each level's own start reports it.
    }
  }
  return host;
}

LevelSnapshot::LevelSnapshot(int level, const std::filesystem::path& assets_dir)
    : level_(level), own_host_(snapshot_host(assets_dir, false)), host_(own_host_.get()) {
  start();
}

LevelSnapshot::LevelSnapshot(int level, Host& unstarted) : level_(level), host_(&unstarted) { start(); }

void LevelSnapshot::start() {
  host_->start_at(level_);
  // A play without strokes reaches "drawing" after the frame a stroke's press would
  // follow. A level lost before that (its food off screen) is held as it stands: every
  // play of it then reports the loss.
  Autoplay::Options none;
  none.level = level_;
  Autoplay probe(std::move(none));
  for (double t = 0; !probe.done_drawing() && t < kMaxSecondsToDraw; t += kStep) {
    host_->frame(kStep);
    if (!probe.after_frame()) break;
  }
  may_settle_ = Stillness::possible_in(game::_menu::akt_uroven());
}

LevelSnapshot::~LevelSnapshot() = default;

void LevelSnapshot::abandon(std::unique_ptr<LevelSnapshot> snapshot) {
  if (!snapshot) return;
  (void)snapshot->own_host_.release();
  (void)snapshot.release();
}

platform::Node* LevelSnapshot::level_object() const { return game::_menu::akt_uroven(); }

std::string LevelSnapshot::report_of(const std::function<std::string()>& run) const {
  if (!host_) throw std::logic_error("a play of level " + std::to_string(level_) + " after its last play");
  try {
    return run();
  } catch (const std::exception& e) {
    throw std::runtime_error("a play of level " + std::to_string(level_) + ": " + e.what());
  }
}

AutoplayResult LevelSnapshot::play(const std::vector<Stroke>& strokes, double seconds) const {
  return decode(level_, report_of([&] {
    return run_forked([&] { return encode(continue_play(*host_, level_, may_settle_, strokes, seconds)); });
  }));
}

AutoplayResult LevelSnapshot::play_last(const std::vector<Stroke>& strokes, double seconds) {
  std::string text = report_of([&] { return encode(continue_play(*host_, level_, may_settle_, strokes, seconds)); });
  // The played scene is not torn down: the process ends after its last play.
  (void)own_host_.release();
  host_ = nullptr;
  // Read back from its text like a copy's report, so both give the same figures.
  return decode(level_, text);
}

}  // namespace mnau::app
