#pragma once
// A level loaded once through the real game scene (headless, nothing drawn) and held at
// the first frame in which a stroke may start. Every play continues from that frame in
// a copy-on-write fork of this process, so the plays of a level share one scene load
// and none of them pays for loading or tearing a scene down; each play sees exactly the
// state a fresh start of the level would have at that frame (app/forked.h). Plays run
// one at a time. The progress a play saves stays in its own copy (the store is in memory). The game has no threads of its
// own, which is what makes the fork safe.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay.h"

namespace mnau::platform {
class Node;
}

namespace mnau::app {

class Host;

// A headless host for level snapshots, the game reset to a fresh start, no scene
// started. With read_ahead the game scene's content (its files, their prefabs) is read
// and parsed into the host's caches, so a level started on a copy of the host (a fork)
// reads none of it again. Throws what the host throws; a scene that does not build is
// left for the level's start to report.
std::unique_ptr<Host> snapshot_host(const std::filesystem::path& assets_dir, bool read_ahead);

class LevelSnapshot {
 public:
  // Loads `level` from assets_dir and runs it until drawing is allowed (or the level is
  // decided first, or 5 s have passed). Throws what the host or the content throws.
  LevelSnapshot(int level, const std::filesystem::path& assets_dir);
  // The same on a host from snapshot_host() that has started nothing yet, which the
  // snapshot then runs (the caller keeps it; for a copy of a process holding one).
  LevelSnapshot(int level, Host& unstarted);
  ~LevelSnapshot();
  LevelSnapshot(const LevelSnapshot&) = delete;
  LevelSnapshot& operator=(const LevelSnapshot&) = delete;

  int level() const { return level_; }
  // The running level object (for inspection; not changed by plays).
  platform::Node* level_object() const;

  // Draws the strokes through the real pointer path and plays on until the level is
  // decided, `seconds` of game time have passed since the level started, or nothing in
  // the level can move any more (outcome "settled": see Stillness in the source).
  // The snapshot itself is left as it was. Throws std::runtime_error when the play
  // could not be run or died (naming the signal).
  AutoplayResult play(const std::vector<Stroke>& strokes, double seconds) const;
  // The same play in this process, without a copy: for the last play of a process that
  // ends soon after (a forked copy), which spares it one fork. The snapshot is then
  // used up: its scene is left as the play left it, not torn down, and a later play
  // throws std::logic_error.
  AutoplayResult play_last(const std::vector<Stroke>& strokes, double seconds);

  // For a process that ends right after (a forked copy): leaves the scene undestroyed,
  // since the process's end frees it at once and tearing it down node by node costs as
  // much as a play.
  static void abandon(std::unique_ptr<LevelSnapshot> snapshot);

 private:
  void start();
  // The text of a play run by `run`; throws as play() does, and std::logic_error once
  // the last play ran.
  std::string report_of(const std::function<std::string()>& run) const;
  int level_;
  std::unique_ptr<Host> own_host_;
  Host* host_;  // own_host_ or the caller's; nullptr once the last play ran
  bool may_settle_ = false;  // a play may end once nothing moves (no gadget moves things)
};

}  // namespace mnau::app
