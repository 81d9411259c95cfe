#pragma once
// The Renderer module: each frame it clears to the main camera's background, draws the
// world through the main camera (renderers sorted by sorting layer, then order, then
// hierarchy order), then the overlay passes in their order (the interface canvases are
// such a pass), takes a requested screenshot and presents.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/draw_context.h"
#include "platform/render/texture.h"

namespace mnau::platform {

class Camera;
class Node;
class RenderHost;
class Underlay;
class WorldRenderer;
struct ParticleState;

class Renderer : public EngineModule {
 public:
  Renderer(Engine& engine, RenderHost& host);
  ~Renderer() override;
  // Adds the module to the engine (and attaches the host to it).
  static Renderer& install(Engine& engine, RenderHost& host);

  RenderHost& host() const { return host_; }
  DrawContext& context() { return context_; }
  TextureCache& textures() const;

  // Drawn after the world, lower order first; equal orders in the order added.
  using Pass = std::function<void(DrawContext&)>;
  int add_pass(int order, Pass pass);
  void remove_pass(int id);

  // The world pass does not descend into nodes for which this says true (an interface
  // canvas draws the renderers below it itself, in its own space).
  void set_overlay_root_test(std::function<bool(const Node&)> is_overlay_root);

  // Writes exactly what this frame shows as a PNG, before it is presented.
  // The folder is created if needed; failures are logged, never thrown.
  void request_screenshot(std::filesystem::path path);
  // The path written by the last screenshot, empty if none or it failed.
  const std::filesystem::path& last_screenshot() const { return last_screenshot_; }

  // Draws the current state (world and passes) and reads it back without presenting.
  SurfacePtr render_to_surface();
  // The pixels of the frame drawn so far (call between drawing and present).
  SurfacePtr read_pixels() const;

  // The renderers the world pass draws, in draw order (as of the last frame).
  std::vector<WorldRenderer*> draw_order();

  // Particles whose burst was destroyed while they were still flying; they finish here.
  void adopt_particles(std::unique_ptr<ParticleState> state);
  size_t orphan_particle_systems() const { return orphans_.size(); }

  // Drawing only, no present (the headless benchmarks and tests use it too).
  void draw_frame();

  // A window shows its last frame until told otherwise: with this on, render() first
  // goes through the frame without drawing and presents only when it would look
  // different from the one on screen (or the window was resized, uncovered, ...).
  // Off (headless): every frame is drawn and presented.
  void set_present_only_changes(bool on) { present_only_changes_ = on; }
  // The next frame shown draws every picture it asks for, made at once however large
  // (as a screenshot does): a window's first picture shows its title, not a frame
  // without it and the title a few frames later.
  void complete_next_frame() { complete_next_ = true; }
  // Pictures not drawn in this many frames after a scene was loaded are dropped.
  static constexpr int kSceneSettleFrames = 10;
  // Boxes drawn again start from a picture of the frame's first calls while those stay
  // the same (the layers under a stroke being drawn). On where frames are drawn in the
  // window's back buffer, where it was measured to pay; tests switch it on elsewhere.
  void set_picture_of_start(bool on);
  // The calls of the last frame presented that came from that picture (0: none).
  size_t calls_from_picture() const { return calls_from_picture_; }
  // Whether the last render() presented a new frame.
  bool presented() const { return presented_; }
  // The next frame is drawn and presented whatever it shows.
  void invalidate() { shown_valid_ = false; }
  // Changes whenever the scene may have changed since the last drawing pass: the passes
  // of one frame (its comparison and each changed box) share one, so work that depends
  // only on the scene (interface layout) is done once for all of them.
  uint64_t scene_serial() const { return scene_serial_; }

  // --- EngineModule ---
  void update(float scaled_dt, float unscaled_dt) override;
  void render() override;
  void scene_loaded(Scene& scene) override;

 private:
  void draw_world();
  // Once per frame: the caches count frames and drop what went unused.
  void age_caches();
  void draw_passes();
  void collect(Node& node, std::vector<WorldRenderer*>& out) const;
  void take_screenshot();
  // Goes through the frame without drawing and compares it with the one on screen.
  struct Damage {
    bool any;    // something to draw
    bool whole;  // all of it; else only `boxes`
    std::vector<RectF> boxes;
    size_t first_change = 0;  // the frame's first calls up to here are the last one's
  };
  Damage compare_with_shown();
  void trace_damage(const Damage& damage);
  void draw_boxes(const Damage& damage);
  // The calls of this frame a picture of its start stands for (drawn now if due).
  size_t underlay_calls(const Damage& damage);

  Engine& engine_;
  RenderHost& host_;
  DrawContext context_;
  int renderer_listener_ = 0;
  struct PassEntry {
    int id;
    int order;
    Pass pass;
  };
  std::vector<PassEntry> passes_;
  int next_pass_id_ = 1;
  std::function<bool(const Node&)> is_overlay_root_;
  std::filesystem::path pending_screenshot_;
  std::filesystem::path last_screenshot_;
  std::vector<WorldRenderer*> order_;
  uint64_t order_serial_ = ~0ull;
  std::vector<std::unique_ptr<ParticleState>> orphans_;
  int seen_size_generation_ = -1;
  // With MNAU_TRACE_PRESENTS set, the first present of each scene is logged with the
  // wall-clock time (bench/window measures start-up with it), and the first one with
  // every picture it asked for drawn.
  bool trace_presents_ = false;
  // With MNAU_TRACE_DAMAGE set, the presents, boxes and pixels drawn again are logged
  // about once a second (a present was due when a line appears).
  bool trace_damage_ = false;
  struct DamageTrace {
    long presents = 0, boxes = 0;
    double pixels = 0;
    std::chrono::steady_clock::time_point since{};
  } damage_trace_;
  uint64_t scene_serial_ = 0;
  std::unique_ptr<Underlay> underlay_;  // null while the picture of the start is off
  size_t calls_from_picture_ = 0;
  int frames_since_load_ = 0;
  bool present_only_changes_ = false;
  bool presented_ = false;
  bool complete_next_ = false;
  bool shown_valid_ = false;
  uint64_t shown_hash_ = 0;
  std::vector<DrawContext::Record> shown_;
  int shown_damage_ = -1;
  std::string untraced_scene_;
  std::string incomplete_scene_;
  void trace_present();
};

}  // namespace mnau::platform
