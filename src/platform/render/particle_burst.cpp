/*
 * Spawns particles, moves them and draws them as coloured or textured quads. The component holds
 * the settings and the emission clock, while a separate state object holds the live particles and
 * its own copy of the settings. That copy is refreshed before stepping, drawing and handing over,
 * so the state can go on without its node. On destruction the renderer adopts a state that still
 * has particles, which lets them outlive the component.
 */
#include "platform/render/particle_burst.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/render/renderer.h"

namespace mnau::platform {

namespace {
Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

void ParticleState::step(float dt) {
  if (dt <= 0) return;
  // Drag 2 over 0.1 s keeps 0.8 of the velocity; the clamp stops a long step from turning drag
  // into reversed motion.
  float keep = std::max(0.0f, 1.0f - drag * dt);
  for (Particle& p : particles) {
    p.velocity += gravity * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    p.age += dt;
  }
  std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleState::draw(DrawContext& ctx) const {
  if (particles.empty() || tint.a <= 0) return;
  const View& view = ctx.view();
  TexturePtr tex;
  float aspect = 1;
  if (!sprite.empty()) {
    Vec2 nat = ctx.textures().natural_size(sprite.path, {{}, "ParticleBurst.sprite", nullptr});
    if (nat.y > 0) aspect = nat.x * sprite.region.w / (nat.y * sprite.region.h);
    float px = std::max(start_size, end_size) * view.pixels_per_unit;
    // The sprite may use only part of the picture, so the whole is asked for larger: 64 pixels for
    // a region of height 0.25 need a picture 256 high.
    tex = ctx.textures().art(sprite.path, 0, art_pixel_size(px / sprite.region.h),
                             {{}, "ParticleBurst.sprite", nullptr});
    if (!tex) return;  // being made
  }
  thread_local std::vector<Vertex> verts;
  thread_local std::vector<int> idx;
  verts.clear();
  idx.clear();
  const RectF& uv = sprite.region;
  for (const Particle& p : particles) {
    float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    float size = start_size + (end_size - start_size) * t;
    Color c = mul(mul(p.color, Color::lerp(start_color, end_color, t)), tint);
    if (size <= 0 || c.a <= 0) continue;
    float r = p.rotation * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    Vec2 hx = Vec2{cs, sn} * (size * aspect * 0.5f), hy = Vec2{-sn, cs} * (size * 0.5f);
    // Taken from the vertex count, not the particle's position in the list, because invisible
    // particles add no vertices.
    int base = static_cast<int>(verts.size());
    verts.emplace_back(view.to_screen.apply(p.position - hx + hy), c, Vec2{uv.x, uv.y});
    verts.emplace_back(view.to_screen.apply(p.position + hx + hy), c, Vec2{uv.x + uv.w, uv.y});
    verts.emplace_back(view.to_screen.apply(p.position + hx - hy), c, Vec2{uv.x + uv.w, uv.y + uv.h});
    verts.emplace_back(view.to_screen.apply(p.position - hx - hy), c, Vec2{uv.x, uv.y + uv.h});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  ctx.draw_geometry(tex.get(), verts, idx);
}

ParticleBurst::ParticleBurst() : state_(std::make_unique<ParticleState>()) {}
ParticleBurst::~ParticleBurst() = default;

void ParticleBurst::start() {
  if (play_on_start) play();
}

// Playing again restarts the emission clock and adds a new burst without removing the living
// particles.
void ParticleBurst::play() {
  emitting_ = rate > 0 && duration > 0;
  emit_time_ = 0;
  emit_carry_ = 0;
  emit(count);
}

// Without clear, living particles keep moving until their lifetime ends.
void ParticleBurst::stop(bool clear) {
  emitting_ = false;
  if (clear) state_->particles.clear();
}

void ParticleBurst::emit(int n) {
  if (n <= 0) return;
  Engine* e = engine();
  static Random fallback;
  Random& rnd = e ? e->random() : fallback;
  Vec2 origin = node().position().xy();
  float base = direction + node().rotation();
  float lo = std::min(lifetime_min, lifetime_max), hi = std::max(lifetime_min, lifetime_max);
  state_->particles.reserve(state_->particles.size() + static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Always the same draws in the same order, so a seed fixes the whole burst.
    Particle p;
    p.lifetime = rnd.range(lo, hi);
    // Angles are in degrees up to here: a spread of 60 gives up to 30 to either side of the base
    // direction.
    float angle = (base + rnd.range(-spread * 0.5f, spread * 0.5f)) * kDeg2Rad;
    float speed = rnd.range(speed_min, speed_max);
    p.velocity = Vec2{std::cos(angle), std::sin(angle)} * speed;
    p.color =
        colors.empty() ? Color{} : colors[static_cast<size_t>(rnd.range(0, static_cast<int>(colors.size())))];
    p.spin = rnd.range(spin_min, spin_max);
    p.rotation = random_rotation ? rnd.range(0.0f, 360.0f) : 0.0f;
    p.position = origin;
    if (emit_radius > 0) {
      // The square root spreads the points evenly over the disc; a plain random radius would crowd
      // them at the centre.
      float a = rnd.range(0.0f, 2 * kPi), d = emit_radius * std::sqrt(rnd.value());
      p.position += Vec2{std::cos(a), std::sin(a)} * d;
    }
    state_->particles.push_back(p);
  }
}

void ParticleBurst::sync_state() {
  ParticleState& s = *state_;
  s.gravity = gravity;
  s.drag = drag;
  s.start_color = start_color;
  s.end_color = end_color;
  s.start_size = start_size;
  s.end_size = end_size;
  s.sprite = sprite;
  s.pixels_per_unit = pixels_per_unit;
  s.sorting_layer = sorting_layer;
  s.sorting_order = sorting_order;
  s.tint = tint;
}

void ParticleBurst::simulate(float dt) {
  sync_state();
  // Existing particles move first, so those emitted below start at age 0 and stay at their spawn
  // point until the next step.
  state_->step(dt);
  if (emitting_ && dt > 0) {
    emit_time_ += dt;
    emit_carry_ += rate * dt;
    // Whole particles are emitted and the fraction is carried: rate 40 and dt 0.0625 give 2.5, so
    // 2 now and 3 on the next step.
    int n = static_cast<int>(emit_carry_);
    emit_carry_ -= static_cast<float>(n);
    emit(n);
    if (emit_time_ >= duration) emitting_ = false;
  }
}

void ParticleBurst::update() {
  Engine* e = engine();
  if (e) simulate(e->time().delta());
}

void ParticleBurst::draw(DrawContext& ctx) {
  if (state_->particles.empty()) return;
  // Checked here, where the object is known, so a missing picture names it.
  if (!sprite.empty()) ctx.textures().natural_size(sprite.path, {{}, "ParticleBurst.sprite", &node()});
  sync_state();
  state_->draw(ctx);
}

void ParticleBurst::on_destroy() {
  if (state_->particles.empty()) return;
  Engine* e = engine();
  Renderer* r = e ? e->module<Renderer>() : nullptr;
  if (!r) return;
  sync_state();
  r->adopt_particles(std::move(state_));
  // The old state was moved away and the other methods use state_ without a null check, so an
  // empty one takes its place.
  state_ = std::make_unique<ParticleState>();
}

}  // namespace mnau::platform
