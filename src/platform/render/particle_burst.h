#pragma once
// A burst of particles (confetti, cookies, coins): play() throws `count` particles
// from the node in a cone; each flies with gravity and drag and changes colour and
// size over its life. Particles live in world space, so moving the node does not drag
// them along, and when the node is destroyed mid-flight they finish their flight
// (the Renderer adopts them). Random values come from Engine::random(), so a seeded
// engine gives the same burst every time.
#include <memory>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/render/world_renderer.h"

namespace mnau::platform {

struct Particle {
  Vec2 position;
  Vec2 velocity;
  float rotation = 0;  // degrees
  float spin = 0;      // degrees per second
  float age = 0;
  float lifetime = 1;
  Color color;  // picked from `colors` (times the colour over life)
};

// The simulated part of a burst, which can outlive its node.
struct ParticleState {
  std::vector<Particle> particles;
  Vec2 gravity{0, -9.81f};
  float drag = 0;
  Color start_color{}, end_color{1, 1, 1, 0};
  float start_size = 0.2f, end_size = 0.05f;
  Sprite sprite;
  float pixels_per_unit = 100;
  std::string sorting_layer = "Default";
  int sorting_order = 0;
  Color tint{};

  // Advances every particle by dt seconds and drops the expired ones.
  void step(float dt);
  void draw(DrawContext& ctx) const;
  bool finished() const { return particles.empty(); }
};

class ParticleBurst : public WorldRenderer {
  MNAU_COMPONENT(ParticleBurst)
 public:
  int count = 30;
  // Extra particles per second while playing for `duration` seconds (0: one burst).
  float rate = 0;
  float duration = 0;
  float lifetime_min = 0.8f, lifetime_max = 1.2f;
  float speed_min = 2, speed_max = 5;
  // Direction of the cone in the node's space (degrees, 90 = up) and its full width.
  float direction = 90;
  float spread = 360;
  float emit_radius = 0;  // particles start in a disc of this radius
  Vec2 gravity{0, -9.81f};
  float drag = 0;  // velocity loss per second (fraction)
  float spin_min = 0, spin_max = 0;
  bool random_rotation = false;  // start each particle at a random angle
  Color start_color{};
  Color end_color{1, 1, 1, 0};
  std::vector<Color> colors;                  // each particle picks one; empty: white
  float start_size = 0.2f, end_size = 0.05f;  // world units
  Sprite sprite;                              // empty: small squares
  float pixels_per_unit = 100;
  bool play_on_start = false;

  static void describe(FieldTable<ParticleBurst>& t) {
    describe_common(t);
    t.field("count", &ParticleBurst::count)
        .range(0, 1000)
        .field("rate", &ParticleBurst::rate)
        .field("duration", &ParticleBurst::duration)
        .field("lifetime_min", &ParticleBurst::lifetime_min)
        .field("lifetime_max", &ParticleBurst::lifetime_max)
        .field("speed_min", &ParticleBurst::speed_min)
        .field("speed_max", &ParticleBurst::speed_max)
        .field("direction", &ParticleBurst::direction)
        .field("spread", &ParticleBurst::spread)
        .field("emit_radius", &ParticleBurst::emit_radius)
        .field("gravity", &ParticleBurst::gravity)
        .field("drag", &ParticleBurst::drag)
        .field("spin_min", &ParticleBurst::spin_min)
        .field("spin_max", &ParticleBurst::spin_max)
        .field("random_rotation", &ParticleBurst::random_rotation)
        .field("start_color", &ParticleBurst::start_color)
        .field("end_color", &ParticleBurst::end_color)
        .field("colors", &ParticleBurst::colors)
        .field("start_size", &ParticleBurst::start_size)
        .field("end_size", &ParticleBurst::end_size)
        .field("sprite", &ParticleBurst::sprite)
        .field("pixels_per_unit", &ParticleBurst::pixels_per_unit)
        .field("play_on_start", &ParticleBurst::play_on_start);
  }

  ParticleBurst();
  ~ParticleBurst() override;

  // Throws a new burst (particles still flying keep flying).
  void play();
  // Stops emitting; with clear, removes the particles in flight too.
  void stop(bool clear = false);
  bool is_emitting() const { return emitting_; }
  // Emitting or particles still in flight.
  bool is_alive() const { return emitting_ || !state_->particles.empty(); }
  size_t alive_count() const { return state_->particles.size(); }
  const std::vector<Particle>& particles() const { return state_->particles; }
  // Advances the simulation (update() calls it with the frame's scaled time).
  void simulate(float dt);

  void draw(DrawContext& ctx) override;

 protected:
  void start() override;
  void update() override;
  void on_destroy() override;

 private:
  void emit(int n);
  void sync_state();
  std::unique_ptr<ParticleState> state_;
  bool emitting_ = false;
  float emit_time_ = 0;
  float emit_carry_ = 0;
};

}  // namespace mnau::platform
