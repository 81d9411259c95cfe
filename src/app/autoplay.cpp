/*
 * Plays a level without a player by injecting pointer events, one step per frame. Strokes are
 * world-space points taken from argument text, a stored JSON solution or the level's own hint
 * lines. run_autoplay() hangs after_frame() on the host; it waits until drawing is allowed, then
 * presses, drags and releases stroke after stroke with a pause between them. The game's win and
 * loss flags end the run, and the result frozen at that moment is printed as one JSON line.
 */
#include "app/autoplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "app/host.h"
#include "completion/well_done_skript.h"
#include "core/game.h"
#include "core/menu.h"
#include "core/scene_lookup.h"
#include "drawing/draw_line.h"
#include "platform/engine/engine.h"
#include "platform/engine/fields.h"
#include "platform/engine/input.h"
#include "platform/pathline/path_line.h"
#include "platform/render/camera.h"
#include "platform/resources/content_json.h"
#include "platform/ui/event_system.h"

namespace mnau::app {

using platform::Vec2;

namespace {

// Strips spaces and tabs only; a line break stays and makes the number parser refuse the text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The whole part must be one number: from_chars stops at the first foreign character, so "1.5x"
// fails the end check. It also accepts "inf" and "nan", hence the isfinite test. The second
// argument serves only the error message.
float parse_number(std::string_view s, std::string_view whole) {
  s = trim(s);
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
    throw std::invalid_argument("'" + std::string(s) + "' in \"" + std::string(whole) + "\" is not a number");
  if (std::fabs(v) > kMaxStrokeCoordinate)
    throw std::invalid_argument("'" + std::string(s) + "' in \"" + std::string(whole) +
                                "\" is out of range (at most 100 from the origin)");
  return v;
}

std::string level_file(int n) { return game::zero_padded(n, 3) + ".json"; }

}  // namespace

// "1,2; 3,4" gives two points: the first pass takes "1,2" and leaves " 3,4", whose blank trim()
// removes. Empty parts are skipped, but a text made only of them is an error, so a returned stroke
// has a front().
Stroke parse_stroke(std::string_view text) {
  Stroke out;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t semi = rest.find(';');
    std::string_view part = trim(rest.substr(0, semi));
    rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
    if (part.empty()) continue;  // a trailing ';'
    size_t comma = part.find(',');
    if (comma == std::string_view::npos)
      throw std::invalid_argument("'" + std::string(part) + "' in \"" + std::string(text) +
                                  "\" is not a point x,y");
    // Only the first comma splits, so "1,2,3" fails on "2,3" as a number.
    out.push_back({parse_number(part.substr(0, comma), text), parse_number(part.substr(comma + 1), text)});
  }
  if (out.empty()) throw std::invalid_argument("\"" + std::string(text) + "\" holds no point");
  return out;
}

Stroke parse_tap(std::string_view text) {
  Stroke tap = parse_stroke(text);
  if (tap.size() != 1)
    throw std::invalid_argument("\"" + std::string(text) + "\" is not one point x,y (a tap; --draw takes strokes)");
  return tap;
}

// A level's own file wins over its layout's, so level 204 can use 004.json until it has its own.
// An empty result means neither file exists; a malformed file throws instead, naming the stroke at
// fault where it can.
std::vector<Stroke> load_solution(int level, const std::filesystem::path& dir) {
  std::filesystem::path file = dir / level_file(level);
  if (!std::filesystem::exists(file)) file = dir / level_file(game::layout_of_level(level));
  if (!std::filesystem::exists(file)) return {};
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string name = file.string();
  platform::Json j = platform::parse_content_json(text.str(), name);
  if (!j.is_object() || !j.contains("strokes") || !j["strokes"].is_array())
    throw std::runtime_error(name + ": expected {\"strokes\": [[[x, y], ...], ...]}");
  std::vector<Stroke> strokes;
  for (size_t s = 0; s < j["strokes"].size(); ++s) {
    const auto& pts = j["strokes"][s];
    std::string where = name + ": strokes[" + std::to_string(s) + "]";
    if (!pts.is_array() || pts.empty())
      throw std::runtime_error(where + ": expected a non-empty list of points");
    Stroke stroke;
    for (const auto& p : pts) {
      auto coordinate = [](const platform::Json& v) {
        // The type is tested first because get() throws on a non-number, and the range is tested
        // as double, before the value is narrowed to float.
        return v.is_number() && std::fabs(v.get<double>()) <= kMaxStrokeCoordinate;
      };
      if (!p.is_array() || p.size() != 2 || !coordinate(p[0]) || !coordinate(p[1]))
        throw std::runtime_error(where + ": expected points [x, y] within 100 of the origin, got " + p.dump());
      stroke.push_back({p[0].get<float>(), p[1].get<float>()});
    }
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

// One stroke for each path line under the hint node; empty when the level has no hint.
std::vector<Stroke> hint_strokes() {
  platform::Node* hint = game::_game::hint.get();
  if (!hint)
    if (platform::Node* level = game::_menu::akt_uroven()) hint = level->find("hint");
  std::vector<Stroke> out;
  if (!hint) return out;
  for (platform::PathLine* line : hint->get_components_in_children<platform::PathLine>(true)) {
    Stroke s;
    // Vertices are local to the line's node, while the player sends strokes through
    // world_to_screen(), so they are turned into world points here.
    for (Vec2 v : line->vertices()) s.push_back(line->node().transform_point(v));
    if (!s.empty()) out.push_back(std::move(s));
  }
  return out;
}

std::string AutoplayResult::json() const {
  char fill[32];
  std::snprintf(fill, sizeof fill, "%.6g", static_cast<double>(fill_amount));
  char secs[32];
  std::snprintf(secs, sizeof secs, "%.3f", seconds);
  std::ostringstream o;
  o << "{\"level\":" << level << ",\"outcome\":\"" << outcome << "\",\"stars\":" << stars
    << ",\"score\":" << score << ",\"fill_amount\":" << fill << ",\"strokes\":" << strokes
    << ",\"vertices\":" << vertices << ",\"seconds\":" << secs << "}";
  return o.str();
}

// strokes_ is initialised from options_, so options_ must stay declared before it.
Autoplay::Autoplay(Options options) : options_(std::move(options)), strokes_(options_.strokes) {
  // Written as a negation so that NaN, too, falls back to 0.25, as zero and negative speeds do.
  if (!(options_.units_per_frame > 0)) options_.units_per_frame = 0.25f;
  options_.units_per_frame = static_cast<float>(std::clamp<double>(options_.units_per_frame, kMinDrawSpeed, kMaxDrawSpeed));
}

// The callers use Camera::main() without a check of their own after this returns true.
bool Autoplay::drawing_allowed() const {
  return game::_game::kreslenie_dovolene && !game::_game::kreslenie_pozastavene && game::DrawLine::find() &&
         platform::Camera::main();
}

// Called once per frame; false means the level is decided.
bool Autoplay::after_frame() {
  using game::_game;
  if (_game::well_done_vybehlo || _game::failed_vybehlo) {
    // The result as it stood at the decision; a run kept going past it reports the same.
    if (!decided_) decided_ = current_result();
    return false;
  }
  switch (phase_) {
    case Phase::waiting:
      if (!drawing_allowed()) return true;
      if (!resolved_) {
        // The stored solution is read once the level exists (the hint lives in it).
        resolved_ = true;
        if (options_.solution) {
          strokes_ = load_solution(options_.level, options_.solutions_dir);
          if (strokes_.empty()) strokes_ = hint_strokes();
          if (strokes_.empty())
            throw std::runtime_error("no stored solution for level " + std::to_string(options_.level) +
                                     " in " + options_.solutions_dir.string() + " and no hint in the level");
        }
      }
      // Waiting is left for good here. The fall-through lets the first press happen in this same
      // frame.
      phase_ = Phase::idle;
      [[fallthrough]];
    case Phase::idle:
      // A pause of 3 skips three frames after the release; the next stroke may start on the
      // fourth.
      if (pause_ > 0) {
        --pause_;
        return true;
      }
      // With no stroke left the run simply continues, since the level may still be won or lost.
      if (next_stroke_ < strokes_.size() && drawing_allowed()) {
        // The opening cover fades out over the first moments; a press on it would be an
        // interface press, not a stroke. A stroke meant to start on a button gets there
        // after a second.
        Vec2 at = platform::Camera::main()->world_to_screen(strokes_[next_stroke_].front());
        auto& events = platform::EventSystem::of(platform::Engine::current());
        // The counter grows only while an interface element lies under the start point: 59 such
        // frames wait, the 60th presses anyway.
        if (events.raycast(at) && ++waited_for_ui_ < 60) return true;
        waited_for_ui_ = 0;
        begin_stroke();
      }
      return true;
    case Phase::dragging: step_drag(); return true;
  }
  return true;
}

// Frames needed from point i to the next, rounded up: a distance of 1 at 0.3 per frame takes 4.
// Coinciding points still take 1, which keeps step_drag() from dividing by zero. Point i + 1 must
// exist.
long Autoplay::frames_along(size_t i) const {
  const Stroke& s = *stroke_;
  float frames = std::ceil(Vec2::distance(s[i], s[i + 1]) / options_.units_per_frame);
  // Points and speed are bounded, so this stays far below the cap; the cap keeps the cast defined.
  constexpr float kMaxFrames = 1e12f;
  return frames >= 1 ? static_cast<long>(std::min(frames, kMaxFrames)) : 1;
}

void Autoplay::begin_stroke() {
  // One sample per frame at a steady speed along the points.
  stroke_ = &strokes_[next_stroke_++];
  segment_ = 0;
  step_ = 0;
  // A single point has no segment, so step_drag() goes straight to the release on the next frame:
  // a tap.
  steps_ = stroke_->size() > 1 ? frames_along(0) : 0;
  platform::inject::pointer_down(platform::Camera::main()->world_to_screen(stroke_->front()));
  phase_ = Phase::dragging;
}

void Autoplay::step_drag() {
  platform::Camera* cam = platform::Camera::main();
  // Without a camera the frame is skipped with the pointer still down, and the drag resumes later.
  if (!cam) return;
  const Stroke& s = *stroke_;
  if (segment_ + 1 < s.size()) {
    ++step_;
    // Computed from the counter rather than summed up, so the last step is exactly 1 and lands on
    // the point: 4 steps give 0.25, 0.5, 0.75, 1.
    float t = static_cast<float>(static_cast<double>(step_) / static_cast<double>(steps_));
    platform::inject::pointer_move(cam->world_to_screen(Vec2::lerp(s[segment_], s[segment_ + 1], t)));
    // The segment advances on its last step even when none follows. With three points, segment_
    // goes 0, 1, 2, and at 2 the next call releases.
    if (step_ == steps_ && ++segment_ + 1 < s.size()) {
      step_ = 0;
      steps_ = frames_along(segment_);
    }
    return;
  }
  platform::inject::pointer_up(cam->world_to_screen(s.back()));
  phase_ = Phase::idle;
  pause_ = options_.pause_frames;
}

AutoplayResult Autoplay::result() const { return decided_ ? *decided_ : current_result(); }

AutoplayResult Autoplay::current_result() const {
  using game::well_done_skript;
  AutoplayResult r;
  r.level = options_.level;
  if (game::_game::well_done_vybehlo)
    r.outcome = "won";
  else if (game::_game::failed_vybehlo)
    r.outcome = "lost";
  r.stars = int(well_done_skript::hviezda1_ziskana) + int(well_done_skript::hviezda2_ziskana) +
            int(well_done_skript::hviezda3_ziskana);
  r.fill_amount = game::DrawLine::fill_amount;
  // Only a win scores; the ink left of a lost or open run is no score.
  if (r.outcome == "won") r.score = well_done_skript::score_z_atramentu(r.fill_amount);
  if (game::DrawLine* d = game::DrawLine::find()) {
    for (platform::Node* c : d->node().children()) {
      // Lines already marked for destruction are still among the children, so they are left out of
      // the counts.
      if (c->name() != "ciara" || c->destroy_pending()) continue;
      if (auto* line = c->get_component<platform::PathLine>()) {
        ++r.strokes;
        r.vertices += line->vertex_count();
      }
    }
  }
  // Seconds keep their default when no engine exists.
  if (platform::Engine* e = platform::Engine::current_or_null()) r.seconds = e->time().time();
  return r;
}

int run_autoplay(Host& host, Autoplay::Options options) {
  Autoplay autoplay(std::move(options));
  host.set_after_frame([&autoplay] { return autoplay.after_frame(); });
  int rc = host.run();
  // The hook refers to the local autoplay, so it is removed before that object goes away.
  host.set_after_frame(nullptr);
  std::printf("%s\n", autoplay.result().json().c_str());
  std::fflush(stdout);
  // The host's exit code, not the outcome: a lost level shows only in the printed line.
  return rc;
}

}  // namespace mnau::app
