/*
 * Plays a wobble when a trigger contact finds the soft body moving fast enough after a long enough
 * quiet time; without a PlaySound the sources stay empty and nothing sounds.
 */
#include "cat/wobble_zvuk.h"

#include <string>

#include "audio/play_sound.h"
#include "core/game.h"
#include "core/moje.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/softbody/soft_body.h"

namespace mnau::game {

using namespace platform;

void wobble_zvuk::start() {
  ps = PlaySound::find();
  if (!ps) return;
  wobble1 = ps->source("wobble1");
  wobble2 = ps->source("wobble2");
  wobble3 = ps->source("wobble3");
}

void wobble_zvuk::on_trigger_enter(Collider2D& /*other*/) {
  auto* sb = node().get_component<SoftBody>();
  velocity = sb ? sb->velocity() : Vec2{};
  float ted = static_cast<float>(Engine::current().time().time_since_scene_load());
  // With a pause of 3, fast contacts at 10, 12 and 14 s after a quiet spell sound only at 10,
  // since each one restarts the wait. The initial -10 lets a contact right after loading sound.
  if (velocity.length() > min_rychlost && ted - cas_posledneho_zvuku > min_medzicas) zahraj_wobble();
  // The pause counts from the last contact, not from the last sound.
  cas_posledneho_zvuku = ted;
}

void wobble_zvuk::zahraj_wobble() {
  if (_game::well_done_vybehlo || _game::failed_vybehlo) return;
  int n = _moje::random_range(1, 3);
  Random& r = Engine::current().random();
  for (AudioSource* s : {wobble1.get(), wobble2.get(), wobble3.get()})
    if (s) s->set_pitch(r.range(0.7f, 1.1f));
  if (ps) ps->zahraj("wobble" + std::to_string(n));
}

}  // namespace mnau::game
