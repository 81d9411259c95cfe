/*
 * Draws a frame as the world seen through the main camera followed by the overlay passes, and
 * decides how much of it has to be drawn again. render() ages the caches, goes through the frame
 * in a dry run, compares the recorded calls with those of the frame on screen, then draws nothing,
 * some boxes or everything, and presents. draw_passes() serves the dry run, the whole frame, each
 * box and the picture of the frame's start, so within one frame it has to issue the same calls in
 * the same order. scene_serial_ ties these passes together, and shown_ holds the records they are
 * checked against.
 */
#include "platform/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/render/camera.h"
#include "platform/render/damage_boxes.h"
#include "platform/render/particle_burst.h"
#include "platform/render/png_file.h"
#include "platform/render/render_host.h"
#include "platform/render/underlay.h"
#include "platform/render/world_renderer.h"

namespace mnau::platform {

namespace {
constexpr Color kNoCameraBackground{0.2f, 0.2f, 0.25f, 1};
// Used both as the interval between periodic trims and as the age in frames handed to trim().
constexpr int kTrimEveryFrames = 300;
}  // namespace

Renderer::Renderer(Engine& engine, RenderHost& host)
    : engine_(engine), host_(host), context_(host.sdl_renderer(), host.textures()) {
  host_.textures().set_assets_dir(engine.config().assets_dir);
  set_picture_of_start(host.shows_boxes());
  trace_presents_ = std::getenv("MNAU_TRACE_PRESENTS") != nullptr;
  trace_damage_ = std::getenv("MNAU_TRACE_DAMAGE") != nullptr;
  // Runs when the host has replaced its SDL renderer. The drawing context is bound to the new one,
  // and the next comparison counts the whole frame as changed.
  renderer_listener_ = host_.add_renderer_listener([this] {
    context_.rebind(host_.sdl_renderer(), host_.textures());
    shown_valid_ = false;
    // The old renderer took the picture's texture with it.
    if (underlay_) underlay_->renderer_gone();
    // Emptied first because set_picture_of_start() keeps an Underlay that already exists, and that
    // one was made with the old renderer.
    underlay_.reset();
    set_picture_of_start(host_.shows_boxes());
  });
}

// The listener captures this, so it has to go before the module does; the host must therefore
// outlive the Renderer.
Renderer::~Renderer() { host_.remove_renderer_listener(renderer_listener_); }

Renderer& Renderer::install(Engine& engine, RenderHost& host) {
  Renderer& r = engine.add_module(std::make_unique<Renderer>(engine, host));
  host.attach(engine);
  return r;
}

TextureCache& Renderer::textures() const { return host_.textures(); }

// Switching it on twice keeps the existing picture; switching it off drops it, and
// underlay_calls() then returns 0.
void Renderer::set_picture_of_start(bool on) {
  if (!on)
    underlay_.reset();
  else if (!underlay_)
    underlay_ = std::make_unique<Underlay>(host_.sdl_renderer());
}

int Renderer::add_pass(int order, Pass pass) {
  PassEntry e{next_pass_id_++, order, std::move(pass)};
  // upper_bound finds the place after all equal orders, which keeps them in the order added: with
  // 0, 10, 10, 20 present, a new 10 goes in just before the 20.
  auto at = std::upper_bound(passes_.begin(), passes_.end(), order,
                             [](int o, const PassEntry& p) { return o < p.order; });
  int id = e.id;
  passes_.insert(at, std::move(e));
  return id;
}

void Renderer::remove_pass(int id) {
  std::erase_if(passes_, [id](const PassEntry& p) { return p.id == id; });
}

void Renderer::set_overlay_root_test(std::function<bool(const Node&)> is_overlay_root) {
  is_overlay_root_ = std::move(is_overlay_root);
}

// One path is held at a time: a second request before the next render() replaces the first. A
// pending path also makes that render() draw and present the whole frame, even when nothing
// changed.
void Renderer::request_screenshot(std::filesystem::path path) { pending_screenshot_ = std::move(path); }

// Takes ownership. A null or already finished state is dropped here, so orphans_ holds no null
// entries for update() to trip over.
void Renderer::adopt_particles(std::unique_ptr<ParticleState> state) {
  if (state && !state->finished()) orphans_.push_back(std::move(state));
}

void Renderer::update(float scaled_dt, float /*unscaled_dt*/) {
  for (auto& o : orphans_) o->step(scaled_dt);
  std::erase_if(orphans_, [](const auto& o) { return o->finished(); });
}

// Walks depth first, a node's own components before its children. An inactive node or an overlay
// root cuts off its whole subtree, while a disabled or invisible renderer leaves out just itself.
// The resulting order is what breaks ties in draw_order().
void Renderer::collect(Node& node, std::vector<WorldRenderer*>& out) const {
  if (!node.active_in_hierarchy()) return;
  if (is_overlay_root_ && is_overlay_root_(node)) return;
  for (const auto& c : node.components())
    if (auto* r = component_as<WorldRenderer>(c.get()); r && r->enabled() && r->visible) out.push_back(r);
  for (size_t i = 0; i < node.child_count(); ++i) collect(*node.child(i), out);
}

std::vector<WorldRenderer*> Renderer::draw_order() {
  std::vector<WorldRenderer*> out;
  engine_.scenes().for_each_live_scene([&](Scene& s) {
    for (Node* root : s.root_nodes()) collect(*root, out);
  });
  const SortingLayers& layers = SortingLayers::global();
  std::vector<std::pair<long long, WorldRenderer*>> keyed;
  keyed.reserve(out.size());
  // The layer's rank fills the high part of the key and the order the low 32 bits. Adding 2^31
  // makes a negative order non-negative, so it cannot borrow from the rank: order -1 becomes
  // 2147483647 and order 0 becomes 2147483648, both below any key of the next rank.
  for (WorldRenderer* r : out)
    keyed.emplace_back((static_cast<long long>(layers.rank(r->sorting_layer)) << 32) +
                           (static_cast<long long>(r->sorting_order) + 0x80000000ll),
                       r);
  // Stable: hierarchy order breaks ties.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < out.size(); ++i) out[i] = keyed[i].second;
  return out;
}

void Renderer::draw_world() {
  Camera* cam = Camera::main();
  // The main camera may belong to another engine; this one then draws as if it had no camera.
  if (cam && cam->engine() != &engine_) cam = nullptr;
  Vec2 screen = context_.screen_size();
  if (!cam) {
    context_.clear(kNoCameraBackground);
    return;
  }
  context_.clear(cam->background);
  if (cam->world_covered) return;
  // World to screen: the camera's view box onto the whole output, y up to y down.
  Vec2 c = cam->node().position().xy();
  // A size of zero or less falls back to 1, which keeps the division below from failing or
  // flipping the picture.
  float ortho = cam->orthographic_size > 0 ? cam->orthographic_size : 1;
  // The orthographic size is half the view's height in world units: 1080 pixels at size 5 give 108
  // pixels per unit.
  float ppu = screen.y / (2 * ortho);
  View view;
  // The camera's position lands in the middle of the screen. At 1920x1080 with size 5 and the
  // camera at (2, 1), the point (3, 2) goes to x = 324 + 960 - 216 = 1068 and y = -216 + 540 + 108
  // = 432, one unit right of and above the centre.
  view.to_screen = {ppu, 0, 0, -ppu, screen.x * 0.5f - c.x * ppu, screen.y * 0.5f + c.y * ppu};
  view.pixels_per_unit = ppu;
  context_.set_view(view);

  // The boxes of a frame drawn again share its first pass's order.
  if (order_serial_ != scene_serial_) order_ = draw_order();
  // order_ holds bare pointers, reused while the serial stays the same, so no renderer in it may
  // be destroyed between two passes of one frame.
  order_serial_ = scene_serial_;
  const SortingLayers& layers = SortingLayers::global();
  // Orphaned particles sort with their old layer and order, after the live renderers.
  size_t next_orphan = 0;
  std::vector<std::pair<long long, ParticleState*>> orphans;
  for (auto& o : orphans_)
    orphans.emplace_back((static_cast<long long>(layers.rank(o->sorting_layer)) << 32) +
                             (static_cast<long long>(o->sorting_order) + 0x80000000ll),
                         o.get());
  std::stable_sort(orphans.begin(), orphans.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Has to build the key just as draw_order() and the orphans' list do, or the merge below would
  // mix up layers.
  auto key_of = [&](WorldRenderer* r) {
    return (static_cast<long long>(layers.rank(r->sorting_layer)) << 32) +
           (static_cast<long long>(r->sorting_order) + 0x80000000ll);
  };
  for (WorldRenderer* r : order_) {
    long long k = key_of(r);
    // Strictly less: an orphan with the same key as live renderers waits until the last of them is
    // drawn.
    while (next_orphan < orphans.size() && orphans[next_orphan].first < k)
      orphans[next_orphan++].second->draw(context_);
    r->draw(context_);
  }
  while (next_orphan < orphans.size()) orphans[next_orphan++].second->draw(context_);
}

// Runs once per frame, not once per pass, since one frame may go through draw_passes() many times.
// The counter passes kSceneSettleFrames once after a load, so the trim for the old scene's
// pictures is not repeated until another scene loads.
void Renderer::age_caches() {
  context_.next_frame();
  textures().next_frame();
  if (textures().stats().entries > 0 && engine_.time().frame_count() % kTrimEveryFrames == 0)
    textures().trim(kTrimEveryFrames);
  // A window at rest draws a few frames a second, so the periodic trim comes a minute
  // or more after a scene change; the last scene's pictures (the start-up title, the
  // level before) go once the new scene has drawn a few frames without them.
  if (++frames_since_load_ == kSceneSettleFrames) textures().trim(kSceneSettleFrames - 1);
}

// Leaves shown_ and its hash alone, and neither takes a pending screenshot nor presents; those
// belong to render().
void Renderer::draw_frame() {
  ++scene_serial_;
  age_caches();
  draw_passes();
  // After drawing: what this frame uses is marked and stays.
  textures().trim_to_budget();
}

void Renderer::draw_passes() {
  context_.begin_frame();
  draw_world();
  View screen_view;
  screen_view.pixels_per_unit = 1;
  for (size_t i = 0; i < passes_.size(); ++i) {
    context_.begin_frame();
    // Set again for each pass, so neither the camera's view nor one left by the pass before
    // carries over.
    context_.set_view(screen_view);
    passes_[i].pass(context_);
  }
  context_.begin_frame();
}

namespace {

// The frame drawn so far in `format`, as SDL converts the back buffer to it.
SurfacePtr read_back(SDL_Renderer* renderer, Vec2 size, Uint32 format) {
  int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format);
  if (!s) return nullptr;
  // Reads the current render target, so it has to run after drawing and before the present. The
  // surface has no owner yet at this point and is freed by hand on failure.
  if (SDL_RenderReadPixels(renderer, nullptr, format, s->pixels, s->pitch) != 0) {
    log::error(std::string("cannot read the frame back: ") + SDL_GetError());
    SDL_FreeSurface(s);
    return nullptr;
  }
  return SurfacePtr(s);
}

}  // namespace

SurfacePtr Renderer::read_pixels() const {
  SurfacePtr s = read_back(host_.sdl_renderer(), context_.screen_size(), SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  // The player sees an opaque picture, whatever the back buffer keeps in alpha.
  for (int y = 0; y < s->h; ++y) {
    // The pitch is in bytes and may include padding, so rows are stepped in bytes and only then
    // read as pixels.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) row[x] |= 0xFF000000u;
  }
  return s;
}

SurfacePtr Renderer::render_to_surface() {
  TextureCache::AtOnce complete(textures());  // a picture of the screen shows every picture
  draw_frame();
  return read_pixels();
}

void Renderer::take_screenshot() {
  std::filesystem::path path = std::move(pending_screenshot_);
  // Cleared before anything can fail, so a failed screenshot is not tried again every frame;
  // last_screenshot_ stays empty until the file is written.
  pending_screenshot_.clear();
  last_screenshot_.clear();
  // The player sees an opaque picture: three bytes a pixel, whatever the back buffer keeps in alpha.
  SurfacePtr s = read_back(host_.sdl_renderer(), context_.screen_size(), SDL_PIXELFORMAT_RGB24);
  if (!s) return;
  std::error_code ec;
  // An error here is not reported by itself; if the folder is missing, writing the file fails and
  // that is logged.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  try {
    // The pitch goes along because SDL pads rows: 5 pixels of 3 bytes take 15 bytes but a row of
    // 16.
    write_png(PixelRows{s->w, s->h, 3, static_cast<size_t>(s->pitch), static_cast<const uint8_t*>(s->pixels)}, path);
  } catch (const std::runtime_error& e) {
    log::error("cannot write the screenshot " + path.string() + " (" + e.what() + ")");
    return;
  }
  last_screenshot_ = path;
  log::info("screenshot written to " + path.string());
}

void Renderer::scene_loaded(Scene& scene) {
  frames_since_load_ = 0;
  if (trace_presents_) untraced_scene_ = scene.name();
}

// Records this frame's calls by a dry run and turns the differences from shown_ into boxes. Before
// returning it stores this frame as the shown one, so the caller has to draw and present what the
// result asks for; otherwise the next comparison starts from a picture that is not on screen.
Renderer::Damage Renderer::compare_with_shown() {
  Damage whole{true, true, {}};
  if (!present_only_changes_ || !pending_screenshot_.empty()) return whole;
  bool valid = shown_valid_ && host_.damage_generation() == shown_damage_;
  context_.set_dry_run(true);
  draw_passes();
  context_.set_dry_run(false);
  const auto& now = context_.records();
  Damage d{false, false, {}};
  if (!valid) {
    d = whole;
  } else if (context_.frame_hash() != shown_hash_) {
    // Every place where the two frames' calls differ; elsewhere the same calls draw the
    // same pixels, so only those boxes are drawn again.
    Vec2 s = context_.screen_size();
    DamageBoxes boxes(s.x, s.y);
    // A call that appeared or went away shifts the rest: compare the common start and
    // the common end in step and take the middle of both frames as changed.
    size_t head = 0, tail = 0;
    size_t common = std::min(now.size(), shown_.size());
    while (head < common && now[head].hash == shown_[head].hash) ++head;
    // Calls before this index are the same in both frames, which is what lets a picture of the
    // frame's start stand in for them.
    d.first_change = head;
    if (now.size() == shown_.size()) {
      // With equal counts the calls are compared pair by pair, so separate changes stay separate
      // boxes. The old bounds are added as well as the new: something that moved must also be
      // wiped from where it was.
      for (size_t i = head; i < common; ++i)
        if (now[i].hash != shown_[i].hash) boxes.add(now[i].bounds), boxes.add(shown_[i].bounds);
    } else {
      // The limit keeps the common end from overlapping the common start. From A A to A A A, head
      // is 2 and tail must stay 0, leaving the third A as the change. From A B C to A X B C, head
      // is 1, tail is 2 and just X is added.
      while (tail < common - head && now[now.size() - 1 - tail].hash == shown_[shown_.size() - 1 - tail].hash)
        ++tail;
      for (size_t i = head; i < now.size() - tail; ++i) boxes.add(now[i].bounds);
      for (size_t i = head; i < shown_.size() - tail; ++i) boxes.add(shown_[i].bounds);
    }
    // The hashes can differ while no box results; nothing is then drawn or presented.
    d.any = !boxes.empty();
    d.boxes = boxes.boxes();
    // Boxes need a frame that stays in place after a present. Past 60 percent of the screen,
    // 1244160 pixels at 1920x1080, one whole drawing replaces them.
    d.whole = !host_.keeps_frame() || boxes.area() > 0.6f * s.x * s.y;
  }
  shown_hash_ = context_.frame_hash();
  shown_ = now;
  shown_damage_ = host_.damage_generation();
  shown_valid_ = true;
  return d;
}

void Renderer::trace_damage(const Damage& damage) {
  if (!trace_damage_) return;
  ++damage_trace_.presents;
  Vec2 s = context_.screen_size();
  if (damage.whole) {
    ++damage_trace_.boxes;
    damage_trace_.pixels += static_cast<double>(s.x) * s.y;
  } else {
    for (const RectF& b : damage.boxes) {
      ++damage_trace_.boxes;
      damage_trace_.pixels += static_cast<double>(b.w) * b.h;
    }
  }
  auto now = std::chrono::steady_clock::now();
  if (now - damage_trace_.since < std::chrono::seconds(1)) return;
  log::info("damage: " + std::to_string(damage_trace_.presents) + " presents, " +
            std::to_string(damage_trace_.boxes) + " boxes, " +
            std::to_string(static_cast<long long>(damage_trace_.pixels)) + " pixels since the last line");
  damage_trace_ = {0, 0, 0, now};
}

void Renderer::render() {
  ++scene_serial_;
  presented_ = false;
  age_caches();
  // Lives to the end of render(), so it covers the dry run as well as the drawing.
  TextureCache::AtOnce complete(textures(), !pending_screenshot_.empty() || complete_next_);
  Damage damage = compare_with_shown();
  if (!damage.any) {
    textures().trim_to_budget();  // the dry run marked what the frame uses
    return;
  }
  presented_ = true;
  // Cleared after the early return above, so the request waits for a frame that is really
  // presented.
  complete_next_ = false;
  trace_damage(damage);
  calls_from_picture_ = 0;
  if (damage.whole) {
    if (underlay_) underlay_->forget();
    draw_passes();
  } else {
    draw_boxes(damage);
  }
  textures().trim_to_budget();
  // A pending screenshot makes the damage whole, so what is read back was drawn completely in this
  // call.
  if (!pending_screenshot_.empty()) take_screenshot();
  if (damage.whole) {
    host_.present();
  } else {
    std::vector<PixelBox> shown;
    for (const RectF& b : damage.boxes)
      shown.push_back({static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.w), static_cast<int>(b.h)});
    host_.present_boxes(shown);
  }
  trace_present();
}

void Renderer::draw_boxes(const Damage& damage) {
  // Comes before any clip is set, because making the picture draws into a texture of its own and
  // must not be cut to a box.
  const size_t skip = underlay_calls(damage);
  calls_from_picture_ = skip;
  bool in_step = true;
  for (const RectF& box : damage.boxes) {
    context_.set_frame_clip(&box);
    // The picture goes down first; the calls from skip onwards are then drawn over it, clipped to
    // the same box.
    if (skip > 0) underlay_->copy(box);
    context_.set_call_window(skip);
    draw_passes();
    // compare_with_shown() has already put this frame's dry run into shown_, so this checks the
    // real pass against its own count, not against the previous frame.
    in_step = in_step && context_.calls_seen() == shown_.size();
  }
  // The next dry run and whole frames must start without a clip and from the first call.
  context_.set_frame_clip(nullptr);
  context_.set_call_window(0);
  if (!in_step && skip > 0) {
    // The frame did not draw the calls its dry run counted, so the picture stood for the
    // wrong ones: never again, and the next frame is drawn whole.
    log::warning("a frame drew other calls than it counted; boxes are drawn without a picture of the start");
    underlay_.reset();
    invalidate();
  }
}

// Returns how many leading calls draw_boxes() may skip. When a picture is due, it runs the passes
// once more with the picture's texture as the target and lets through just the calls it stands
// for.
size_t Renderer::underlay_calls(const Damage& damage) {
  if (!underlay_) return 0;
  Vec2 s = context_.screen_size();
  switch (underlay_->plan(shown_, damage.first_change, static_cast<int>(s.x), static_cast<int>(s.y))) {
    case Underlay::Plan::kNone:
      return 0;
    case Underlay::Plan::kUse:
      return underlay_->calls();
    case Underlay::Plan::kMake:
      break;
  }
  SDL_Renderer* sdl = host_.sdl_renderer();
  // The host may be drawing into a texture rather than the back buffer, so the target found here
  // is put back afterwards.
  SDL_Texture* previous = SDL_GetRenderTarget(sdl);
  SDL_SetRenderTarget(sdl, underlay_->texture());
  context_.set_call_window(0, underlay_->calls());
  draw_passes();
  const bool in_step = context_.calls_seen() == shown_.size();
  context_.set_call_window(0);
  SDL_SetRenderTarget(sdl, previous);
  if (in_step) return underlay_->calls();
  // The counts disagree, so the picture may hold the wrong calls; it is given up and the boxes are
  // drawn from the first call.
  underlay_->forget();
  return 0;
}

void Renderer::trace_present() {
  // Both names stay empty unless MNAU_TRACE_PRESENTS was set, as scene_loaded() fills the first
  // and the second is taken from it.
  if (untraced_scene_.empty() && incomplete_scene_.empty()) return;
  const std::string ms = std::to_string(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  if (!untraced_scene_.empty()) {
    log::info("present: first frame of scene '" + untraced_scene_ + "' at " + ms + " ms");
    // Handed on before the check below, so a scene whose first frame is already complete logs both
    // lines with the same time.
    incomplete_scene_ = std::move(untraced_scene_);
    untraced_scene_.clear();
  }
  // Complete: no picture asked for (drawn or made ahead) is still being made.
  if (!incomplete_scene_.empty() && textures().pending() == 0) {
    log::info("present: first complete frame of scene '" + incomplete_scene_ + "' at " + ms + " ms");
    incomplete_scene_.clear();
  }
}

}  // namespace mnau::platform
