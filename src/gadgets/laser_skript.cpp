/*
 * Makes the beam deadly to food and keeps its glow and emitters in line with it. start places the
 * emitters and begins the glow's pulse. on_trigger_enter reports the loss, kicks the item upwards,
 * then bends the beam with ohni_luc and darkens the item with spal. ohni_luc leaves the glow
 * alone: late_update sees the beam's new mesh version and copies the vertices across.
 */
#include "gadgets/laser_skript.h"

#include <cmath>

#include "audio/play_sound.h"
#include "core/game.h"
#include "gadgets/nazov.h"
#include "platform/engine/node.h"
#include "platform/pathline/path_line.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/tween/tween.h"

namespace mnau::game {

using namespace platform;

void laser_skript::start() {
  ps = PlaySound::find();
  luc_ = get_component<PathLine>();
  osad_ziarice();
  if (Node* z = node().find("ziara")) {
    ziara_ = z->get_component<PathLine>();
    // A slow pulse: the glow reads as live current, not as a painted stripe.
    tween::alpha(*z, 0.45f, 0.5f).ease(Ease::sine_in).ping_pong().guard(*this);
  }
}

void laser_skript::osad_ziarice() {
  // The emitters sit on the beam's ends, facing each other, wherever the level put them.
  PathLine* luc = luc_.get();
  if (!luc || luc->vertex_count() < 2) return;
  const Vec2 a = luc->vertex(0), b = luc->vertex(luc->vertex_count() - 1);
  // A beam from (0, 0) to (0, 3) gives 90 degrees, so the first emitter turns to 90 and the last
  // to 270.
  const float uhol = std::atan2(b.y - a.y, b.x - a.x) * kRad2Deg;
  if (Node* z = node().find("zaciatok")) {
    z->set_local_position(Vec3(a, 0));
    z->set_local_rotation(uhol);
  }
  if (Node* k = node().find("koniec")) {
    k->set_local_position(Vec3(b, 0));
    k->set_local_rotation(uhol + 180);
  }
}

void laser_skript::late_update() {
  PathLine* luc = luc_.get();
  PathLine* ziara = ziara_.get();
  // The version last copied is remembered, so the glow is rebuilt only after the beam has changed.
  if (!luc || !ziara || luc->mesh_version() == videna_verzia_) return;
  videna_verzia_ = luc->mesh_version();
  ziara->set_vertices(luc->vertices());
  ziara->full_rebuild();
}

void laser_skript::on_trigger_enter(Collider2D& other) {
  // Once either result flag is set, food touching the beam causes no further loss, sound or kick.
  if (_game::failed_vybehlo || _game::well_done_vybehlo) return;
  if (!nazov_obsahuje(other.name(), "jedlo")) return;
  if (_game* g = _game::on_main_camera()) g->failed_prid();
  if (ps) {
    ps->zahraj_shot("elektrika");
    ps->zahraj_shot("meow1");
  }
  Node& jedlo = other.node();
  RigidBody2D* rb = other.attached_rigidbody();
  // Falls back to a body on the item's own node when the collider reports none attached.
  if (!rb) rb = jedlo.get_component<RigidBody2D>();
  if (rb) rb->add_force({0, 400});
  ohni_luc(jedlo.position().xy());
  spal(jedlo);
}

void laser_skript::ohni_luc(Vec2 svet) {
  PathLine* luc = luc_.get();
  if (!luc || luc->vertex_count() < 2) return;
  Vec2 povodny = luc->vertex(1);
  // Vertices are in the beam's local space, so the world point is converted first. On a two-vertex
  // beam, vertex 1 is the far end.
  luc->set_vertex(1, node().inverse_transform_point(svet));
  luc->full_rebuild();
  Ref<PathLine> l = luc;
  tween::delayed_call(kCasOhybu, [l, povodny] {
    // The beam may be gone or have fewer vertices after the delay, so both are checked again
    // before vertex 1 is put back.
    if (PathLine* p = l.get(); p && p->vertex_count() >= 2) {
      p->set_vertex(1, povodny);
      p->full_rebuild();
    }
  }).guard(*luc);
}

void laser_skript::spal(Node& jedlo) {
  // The picture on top is the last active child; a food item without one is its own picture.
  Node* ciel = &jedlo;
  for (Node* dieta : jedlo.children())
    if (dieta->active_self()) ciel = dieta;
  tween::color(*ciel, kSpalena, kCasSpalenia);
}

}  // namespace mnau::game
