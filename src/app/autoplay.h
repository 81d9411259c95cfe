#pragma once
// Autoplay: draws strokes into a running level through the real pointer path, one
// stroke after the other once drawing is allowed, and reports how the level ended.
// Used by `mnau --headless --level N --draw ... | --autoplay`, the tests and the tools.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace mnau::app {

class Host;

// A stroke as world points: pressed at the first, released at the last. One point is a tap.
using Stroke = std::vector<platform::Vec2>;

// Stroke points lie within this many world units of the origin: a level spans about 20,
// and a line body drawn some 200 away loses its rotational inertia to float rounding.
inline constexpr float kMaxStrokeCoordinate = 100;
// The pointer's travel per frame while drawing, in world units.
inline constexpr double kMinDrawSpeed = 0.001, kMaxDrawSpeed = 100;

// "x,y;x,y;..." in world units, each finite and within kMaxStrokeCoordinate. Throws
// std::invalid_argument naming the bad part.
Stroke parse_stroke(std::string_view text);
// "x,y" as parse_stroke reads a point; more than one point is an error, not a stroke.
Stroke parse_tap(std::string_view text);

// The stored solution of a level: <dir>/NNN.json for the level itself, else for its
// layout (levels 201-600 replay 1-200), as {"strokes": [[[x, y], ...], ...]}. Empty
// when neither file exists (the level's hint then serves, see Autoplay). Throws
// std::runtime_error naming the file when one exists but is malformed (points as
// parse_stroke takes them).
std::vector<Stroke> load_solution(int level, const std::filesystem::path& dir);

// The solution lines of the running level's hint, in world points.
std::vector<Stroke> hint_strokes();

struct AutoplayResult {
  int level = 0;
  std::string outcome = "undecided";  // "won" | "lost" | "undecided"
  int stars = 0;                      // star flags still held
  int score = 0;  // 0 unless won
  float fill_amount = 1;
  int strokes = 0;   // lines drawn (finished or not)
  int vertices = 0;  // their vertices together
  double seconds = 0;
  // One line of JSON.
  std::string json() const;
};

class Autoplay {
 public:
  struct Options {
    int level = 0;
    std::vector<Stroke> strokes;
    // Draw the stored solution (or the hint) instead of `strokes`.
    bool solution = false;
    std::filesystem::path solutions_dir;
    // Pointer travel per frame while dragging, in world units (clamped to
    // [kMinDrawSpeed, kMaxDrawSpeed]).
    float units_per_frame = 0.25f;
    // Frames between one stroke's release and the next press.
    int pause_frames = 2;
  };

  explicit Autoplay(Options options);

  // Called after every frame: queues the pointer events for the next one. false once
  // the level is decided (won or lost).
  bool after_frame();
  // Every stroke has been drawn.
  bool done_drawing() const { return next_stroke_ >= strokes_.size() && phase_ == Phase::idle; }
  // The result at the decision once there is one, else as the level stands.
  AutoplayResult result() const;

 private:
  AutoplayResult current_result() const;
  enum class Phase { waiting, idle, dragging };
  bool drawing_allowed() const;
  void begin_stroke();
  void step_drag();
  // Frames the pointer takes along segment i of the stroke being drawn.
  long frames_along(size_t i) const;

  Options options_;
  std::vector<Stroke> strokes_;
  bool resolved_ = false;
  Phase phase_ = Phase::waiting;
  size_t next_stroke_ = 0;
  // Where the pointer is along the stroke being drawn (one sample per frame, made as
  // it goes: a slow pointer on a long stroke holds no list of samples).
  const Stroke* stroke_ = nullptr;
  size_t segment_ = 0;
  long step_ = 0, steps_ = 0;
  int pause_ = 0;
  int waited_for_ui_ = 0;
  std::optional<AutoplayResult> decided_;
};

// Runs the host with the autoplay until the level is decided (and options.after_outcome
// of the host beyond) or the time limit, and
// prints the result as the last line of standard output. Returns the exit code.
int run_autoplay(Host& host, Autoplay::Options options);

}  // namespace mnau::app
