/*
 * Runs the cat through a level: set-up, release, the checks of every physics step and the eating
 * sequence. start() gathers the food and holds back what must wait, and odisti_macku() lets it go.
 * fixed_update() takes the speed first, because righting and meowing judge by it, then looks for
 * food and for anything that has left the screen. Eating counts an item at once, but its animation
 * and the win run through a chain of delayed tweens. Contacts with drawn lines and deadly objects
 * arrive separately, as trigger events.
 */
#include "cat/macka_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/play_sound.h"
#include "cat/sticky.h"
#include "completion/well_done_skript.h"
#include "core/game.h"
#include "core/menu.h"
#include "core/moje.h"
#include "core/scene_lookup.h"
#include "core/uroven_hodnoty.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/content_error.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/pathline/path_line.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/sprite_renderer.h"
#include "platform/softbody/soft_body.h"
#include "platform/tween/tween.h"

namespace mnau::game {

using namespace platform;

namespace {

bool obsahuje(const std::string& meno, const char* cast) { return meno.find(cast) != std::string::npos; }

// The cat's parts are template content.
constexpr std::string_view kCastMacky = "the cat template needs this part";

RigidBody2D* rb_of(Node* n) { return n ? n->get_component<RigidBody2D>() : nullptr; }

void ukaz_sprite(Node* n, bool ukaz) {
  if (!n) return;
  if (auto* s = n->get_component<SpriteRenderer>()) s->visible = ukaz;
}

float dt_kroku() { return Engine::current().time().fixed_delta(); }

}  // namespace

SoftBody* macka_controller::telo() const { return node().get_component<SoftBody>(); }
RigidBody2D* macka_controller::telo_rb() const { return node().get_component<RigidBody2D>(); }
RigidBody2D* macka_controller::kruh_rb() const { return rb_of(kruh.get()); }
Sticky* macka_controller::lepidlo() const { return node().get_component<Sticky>(); }

// ---------------------------------------------------------------------------------
// Set-up and release

void macka_controller::start() {
  Node& me = node();
  // A new cat waits for its own release, whatever the level's food looks like.
  macka_odistena = false;

  // The ring must be found now, while it is still a child of the cat; set_parent below moves it to
  // the level.
  kruh = &require_child(me, "kruh", kCastMacky);
  huba = &require_child(me, "macka_huba", kCastMacky);
  huba_zranie = &require_child(me, "macka_huba/huba_zranie", kCastMacky);
  ruzove = &require_child(me, "macka_huba/huba_zranie/ruzove", kCastMacky);

  Node* uroven = me.parent();
  if (!uroven) throw content_error_at(me, "", "", "the cat is not inside a level object");
  const int level = _menu::hrana_levelka;

  jedla.clear();
  jedla.emplace_back(uroven->find("jedlo"));
  // Level 0 has only the first item, and skips both the choice of pictures and the freezing
  // further down.
  if (level != 0) {
    if (food_count(level) >= 2) {
      jedla.emplace_back(uroven->find("jedlo2"));
    } else if (Node* j2 = uroven->find("jedlo2")) {
      j2->set_active(false);
    }
    if (food_count(level) >= 3) {
      jedla.emplace_back(uroven->find("jedlo3"));
    } else if (Node* j3 = uroven->find("jedlo3")) {
      j3->set_active(false);
    }
    for (int k = 1; k <= static_cast<int>(jedla.size()); ++k) nastav_jedlo(k);
  }

  kruh->set_parent(uroven, true);
  well_done_skript = game::well_done_skript::find();

  if (level != 0) {
    RigidBody2D* krb = &require_component<RigidBody2D>(*kruh, "the cat's ring needs a rigid body");
    // Until the release the ring keeps its x but can still drop; with zafixuj_y neither it nor the
    // soft body moves at all.
    krb->set_constraints(kFreezePositionX);
    zafixuj_na_zaciatku = hodnoty_urovne(*uroven).zafixuj_y;
    if (zafixuj_na_zaciatku) {
      krb->set_constraints(kFreezeAll);
      if (SoftBody* sb = telo()) sb->set_kinematic(true);
    }
    // The level's other soft bodies and their rings stay kinematic until odisti_macku(). The name
    // test matches a part of the name, so "macka12" is left out as well; the release uses the same
    // test and the two must agree.
    for (Node* dieta : uroven->children()) {
      if (obsahuje(dieta->name(), "macka1")) continue;
      if (auto* sb = dieta->get_component<SoftBody>()) {
        sb->set_kinematic(true);
        if (RigidBody2D* r = rb_of(dieta->find("kruh"))) r->set_kinematic(true);
      }
    }
    for (Node* dieta : uroven->children()) {
      RigidBody2D* r = dieta->get_component<RigidBody2D>();
      if (!r || !obsahuje(dieta->name(), "zastav")) continue;
      log::info("zastavujem" + std::string(42, '.'));
      r->set_constraints(kFreezeAll);
    }
  }
  ps = PlaySound::find();
}

// k counts from 1. The pictures repeat every six levels, in separate ranges for hanging and other
// items: on level 8, item 2 gets 2 + 7 % 6 = 3 when hanging ("obr003"), and 12 + 1 = 13 otherwise
// ("obr013").
void macka_controller::nastav_jedlo(int k) {
  Node* f = jedla[static_cast<size_t>(k - 1)].get();
  const uroven_hodnoty& hodnoty = hodnoty_urovne(*node().parent());
  bool visi = k == 1 ? hodnoty.jedlo_simulated : k == 2 ? hodnoty.jedlo_simulated2 : hodnoty.jedlo_simulated3;
  int zaklad = 10 + k;
  if (visi) {
    (k == 1 ? jedlo_simulated : k == 2 ? jedlo_simulated2 : jedlo_simulated3) = true;
    // A hanging item stays out of the physics until odisti_macku() finds its flag set and turns it
    // on again.
    if (RigidBody2D* r = rb_of(f)) r->set_simulated(false);
    zaklad = k;
  }
  int obrazok = zaklad + (_menu::hrana_levelka - 1) % 6;
  if (!f) return;
  // Hides only the item's own sprite, as the picture shown instead is its child.
  ukaz_sprite(f, false);
  std::string meno = "obr" + zero_padded(obrazok, 3);
  Node* obr = f->find(meno);
  if (!obr)
    throw content_error_at(*f, meno, "", "the food item has no picture for this level");
  obr->set_active(true);
}

// Undoes what start() held back. The ring may then move anywhere but not rotate, while the body
// loses all its constraints.
void macka_controller::odisti_macku() {
  log::info("<color=orange>odistujem macku</color>");
  if (SoftBody* sb = telo()) sb->set_kinematic(false);
  if (RigidBody2D* krb = kruh_rb()) krb->set_constraints(kFreezeRotation);
  if (RigidBody2D* rb = telo_rb()) rb->set_constraints(kFreezeNone);
  macka_odistena = true;

  // The hanging items by name, not by their place in the list: an item eaten before
  // the release has left the list and must not move the others' turn.
  const bool visi[3] = {jedlo_simulated, jedlo_simulated2, jedlo_simulated3};
  Node* uroven = node().parent();
  const char* mena[3] = {"jedlo", "jedlo2", "jedlo3"};
  for (int k = 0; k < 3; ++k) {
    if (!visi[k] || !uroven) continue;
    Node* f = uroven->find(mena[k]);
    // f is tested too, so that a missing node does not match an empty reference in the list.
    bool caka =
        std::any_of(jedla.begin(), jedla.end(), [f](const Ref<Node>& j) { return f && j.get() == f; });
    if (!caka) continue;
    if (RigidBody2D* r = rb_of(f)) r->set_simulated(true);
  }
  if (!uroven) return;
  for (Node* dieta : uroven->children()) {
    if (obsahuje(dieta->name(), "macka1")) continue;
    if (auto* sb = dieta->get_component<SoftBody>()) {
      sb->set_kinematic(false);
      if (RigidBody2D* r = rb_of(dieta->find("kruh"))) r->set_kinematic(false);
    }
  }
  for (Node* dieta : uroven->children()) {
    RigidBody2D* r = dieta->get_component<RigidBody2D>();
    if (!r || !obsahuje(dieta->name(), "zastav")) continue;
    log::info("odistujem" + std::string(42, '.') + dieta->name());
    r->set_constraints(kFreezeNone);
    if (auto* slider = dieta->get_component<SliderJoint2D>()) slider->set_enabled(true);
  }
}

// ---------------------------------------------------------------------------------
// Every physics step

void macka_controller::fixed_update() {
  SoftBody* sb = telo();
  // A fixed cat has its speed cleared in every step before rychlost is taken, so the wait counts
  // as slow for the meow timer.
  if (zafixuj_na_zaciatku && !macka_odistena) {
    if (RigidBody2D* rb = telo_rb()) rb->set_velocity({0, 0});
    if (sb) sb->set_linear_velocity({0, 0});
  }
  rychlost = sb ? sb->velocity().length() : 0.0f;
  if (_menu::typ_macky() != 6) cekuj_mnau();
  const int level = _menu::hrana_levelka;
  celkovy_pocet_jedal = food_count(level);
  // Level 0 rights the cat all the time. Elsewhere righting waits until everything is eaten and,
  // if the first star has been won, until the confetti has been fired.
  if (level == 0) {
    vyrovnavaj();
  } else if (pocet_jedlo_zozrate == celkovy_pocet_jedal &&
             (!game::well_done_skript::hviezda1_ziskana || game::well_done_skript::konfety_vystrelene)) {
    vyrovnavaj();
  }
  // Food comes first, before cekuj_mimo() can fail the level or deactivate the cat in the same
  // step.
  cekuj_jedlo();
  cekuj_mimo();
}

// The state is static and so outlives any one cat; it is replaced as a whole.
void reset_cat_state() { macka_controller::state = CatState{}; }

// Gives an angle above -180 and up to 180: 730 becomes 10, 350 becomes -10 and -200 becomes 160.
float macka_controller::zloz_uhol(float stupne) {
  // The node's rotation keeps counting whole turns; read it as an angle of one turn
  // first, then fold it around zero.
  float u = std::fmod(stupne, 360.0f);
  if (u < 0) u += 360.0f;
  if (u > 180) u -= 360;
  if (u < -180) u += 360;
  return u;
}

float macka_controller::naklon() const { return zloz_uhol(node().rotation()); }

// The torque acts against the tilt: 20 degrees give -2, and from 40 degrees either way the size
// stays at 4.
float macka_controller::vyrovnavaci_moment(float naklon) { return std::clamp(-0.1f * naklon, -4.0f, 4.0f); }

void macka_controller::vyrovnavaj() {
  // Repeated in each step, because the end of a line contact can switch the glue on again.
  if (Sticky* s = lepidlo()) s->set_enabled(false);
  if (rychlost < kPomalyVyrovnanie)
    trvanie_malej_rychlosti += dt_kroku();
  else
    trvanie_malej_rychlosti = 0;
  float uhol = naklon();
  if (game::well_done_skript::konfety_vystrelene) vyrovnavanie_zapnute = true;
  // A cat that has been slow for more than 2 s and leans over 30 degrees gets an upward push on
  // its ring. Restarting at -3 leaves 5 s of slowness before the next push, unless a faster step
  // sets the timer to 0.
  if (trvanie_malej_rychlosti > 2 && std::fabs(uhol) > 30) {
    trvanie_malej_rychlosti = -3;
    if (RigidBody2D* krb = kruh_rb()) krb->add_force({0, 3000});
    vyrovnavanie_zapnute = true;
  }
  // Until a push or the confetti has switched righting on, only the timer runs.
  if (!vyrovnavanie_zapnute) return;
  // The strong drag damps the turning, so the torque does not swing the body far past upright.
  if (RigidBody2D* rb = telo_rb()) rb->set_angular_drag(50);
  if (SoftBody* sb = telo()) sb->add_torque(vyrovnavaci_moment(uhol));
  // Within 3 degrees of upright the ring is slowed as well, which lets the cat settle.
  if (std::fabs(uhol) < 3)
    if (RigidBody2D* krb = kruh_rb()) krb->set_linear_drag(10);
}

void macka_controller::cekuj_mimo() {
  if (!_moje::on_screen(node(), kOkrajMacka)) {
    if (!_game::failed_vybehlo)
      if (_game* g = _game::on_main_camera()) g->failed_prid();
    // The ring hangs under the level, not under the cat, so deactivating the cat's node does not
    // stop it; it is frozen on its own.
    if (RigidBody2D* krb = kruh_rb()) krb->set_constraints(kFreezeAll);
    if (RigidBody2D* rb = telo_rb()) rb->set_constraints(kFreezeAll);
    node().set_active(false);
  }
  // Eaten items are no longer in the list, so one on its way into the mouth cannot fail the level.
  for (const Ref<Node>& j : jedla) {
    Node* f = j.get();
    if (!f || _moje::on_screen(*f, kOkrajJedlo)) continue;
    if (!_game::failed_vybehlo)
      if (_game* g = _game::on_main_camera()) g->failed_prid();
    if (RigidBody2D* r = rb_of(f)) r->set_constraints(kFreezeAll);
  }
}

// ---------------------------------------------------------------------------------
// Food

void macka_controller::cekuj_jedlo() {
  if (_game::failed_vybehlo || !huba) return;
  Vec2 usta = huba->position().xy();
  for (size_t i = 0; i < jedla.size(); ++i) {
    Node* f = jedla[i].get();
    if (!f || pocet_jedlo_zozrate == celkovy_pocet_jedal) return;
    // The margin is 0 here, while cekuj_mimo() judges the same item with kOkrajJedlo.
    if (!_moje::on_screen(*f, 0)) return;
    if ((f->position().xy() - usta).length() < kDosahJedla) {
      // At most one item is eaten per step: zjedz() erases it from the list, so the loop must not
      // go on with its index.
      zjedz(*f);
      return;
    }
  }
}

// The counter and the list change at once, so the next step already sees the item as eaten. The
// rest is a chain in which each part starts the next: the mouth opens, the item shrinks into it,
// the mouth closes and the tongue licks.
void macka_controller::zjedz(Node& f) {
  ++pocet_jedlo_zozrate;
  log::info("pocet_jedlo_zozrate = " + std::to_string(pocet_jedlo_zozrate));
  ukaz_sprite(huba.get(), false);
  huba_zranie->set_active(true);
  // The mouth may still be closing after the previous item, and those tweens would work against
  // the new ones.
  tween::cancel(*ruzove);
  tween::scale_x(*ruzove, 0.5f, 0.2f);
  tween::scale_y(*ruzove, 0.5f, 0.2f);
  jedla.erase(std::remove_if(jedla.begin(), jedla.end(), [&f](const Ref<Node>& j) { return j.get() == &f; }),
              jedla.end());
  // An eaten item is part of the face from now on: it must not be shoved about (or
  // shove the next items away) on its way into the mouth, nor push the ring from inside.
  if (RigidBody2D* r = rb_of(&f)) r->set_simulated(false);

  // The callbacks hold a reference instead of f itself, because the node may be gone when they
  // run; each one tests it again.
  Ref<Node> jedlo = &f;
  tween::delayed_call(0.2f, [this, jedlo] {
    Node* F = jedlo.get();
    if (!F || !huba_zranie) return;
    if (ps) ps->zahraj("yum");
    // As a child of the open mouth the item moves in the mouth's own space, so it follows the face
    // while the cat moves.
    F->set_parent(huba_zranie.get(), true);
    tween::cancel(*F);
    tween::move_local(*F, Vec3(0, -1, 0), 0.25f);
    tween::scale(*F, Vec3(0.3f, 0.3f, 0), 0.3f).on_complete([this, jedlo] {
      if (Node* G = jedlo.get()) G->set_active(false);
      if (!ruzove) return;
      tween::cancel(*ruzove);
      tween::scale_x(*ruzove, 0.15f, 0.2f);
      tween::scale_y(*ruzove, 0.1f, 0.2f).delay(0.1f).on_complete([this] {
        Node* oliznutie = huba ? huba->find("huba_oliznutie") : nullptr;
        Node* jazyk = oliznutie ? oliznutie->find("jazyk") : nullptr;
        if (huba_zranie) huba_zranie->set_active(false);
        if (jazyk) jazyk->set_active(false);
        if (oliznutie) oliznutie->set_active(true);
        // Tested once the mouth has closed, about 0.8 s after the bite: 0.2 s of waiting, 0.3 s of
        // shrinking, 0.1 s of delay and 0.2 s of closing.
        if (pocet_jedlo_zozrate == celkovy_pocet_jedal && well_done_skript)
          well_done_skript->well_done_prid();
        if (!jazyk) return;
        Ref<Node> jz = jazyk, ol = oliznutie;
        tween::delayed_call(0.5f, [this, jz, ol] {
          Node* j = jz.get();
          if (!j) return;
          j->set_active(true);
          tween::cancel(*j);
          tween::move_local_x(*j, -0.24f, 0.4f).ping_pong(2);
          tween::rotate(*j, 158.4f, 0.4f).ping_pong(2).on_complete([this, jz, ol] {
            if (Node* j2 = jz.get()) j2->set_active(false);
            if (Node* o = ol.get()) o->set_active(false);
            // The normal mouth, hidden since the bite, returns only after the tongue has finished.
            ukaz_sprite(huba.get(), true);
          });
        }).guard(*this);
      });
    });
  }).guard(*this);
}

// ---------------------------------------------------------------------------------
// Meow

void macka_controller::cekuj_mnau() {
  const int level = _menu::hrana_levelka;
  // Counting from -10 up to 10 makes 20 s of slowness between meows. A fast step starts the count
  // again, except on level 0, where speed does not matter.
  if (rychlost < kPomalyMnau || level == 0)
    trvanie_malej_rychlosti_mnau += dt_kroku();
  else
    trvanie_malej_rychlosti_mnau = -10;
  float uhol = naklon();
  // The timer is not reset by a tilt of 20 degrees or more, so a slow cat that has waited long
  // enough meows as soon as it is straighter.
  if (!(trvanie_malej_rychlosti_mnau > 10 && (std::fabs(uhol) < 20 || level == 0))) return;
  trvanie_malej_rychlosti_mnau = -10;
  Node* mnau = huba ? huba->find("huba_mnau") : nullptr;
  Node* r = mnau ? mnau->find("ruzove") : nullptr;
  if (r) {
    // Flattened first, so the mouth opens from closed: up to 0.35 in 0.4 s, then back to 0 in 0.3
    // s.
    Vec3 s = r->local_scale();
    r->set_local_scale({s.x, 0, s.z});
  }
  if (mnau) mnau->set_active(true);
  // A random pitch, set before the sound starts, makes the meows differ.
  if (auto* zdroj = find_component<AudioSource>("Canvas_singleton/gramec/meow1"))
    zdroj->set_pitch(Engine::current().random().range(0.9f, 1.4f));
  if (ps) ps->zahraj("meow1");
  if (!r) return;
  Ref<Node> rr = r, mm = mnau;
  tween::cancel(*r);
  tween::scale_y(*r, 0.35f, 0.4f).on_complete([rr, mm] {
    if (Node* x = rr.get())
      tween::scale_y(*x, 0.0f, 0.3f).on_complete([mm] {
        if (Node* m = mm.get()) m->set_active(false);
      });
  });
}

// ---------------------------------------------------------------------------------
// Trigger contacts: drawn lines and deadly objects

void macka_controller::on_trigger_enter(Collider2D& other) {
  if (obsahuje(other.name(), "ciara")) {
    ++pocet_dotykov_ciara;
    vyhodnot_dotyk_ciara(other);
  }
  test_nebezpecenstva(other);
}

void macka_controller::on_trigger_exit(Collider2D& other) {
  if (!obsahuje(other.name(), "ciara")) return;
  --pocet_dotykov_ciara;
  vyhodnot_dotyk_ciara(other);
}

void macka_controller::vyhodnot_dotyk_ciara(Collider2D& /*collider*/) {
  // Contacts are counted because the cat can touch several line colliders at once. After two
  // entries and one exit the count is 1 and the glue stays off; it returns when the last contact
  // ends.
  if (Sticky* s = lepidlo()) s->set_enabled(pocet_dotykov_ciara == 0);
}

void macka_controller::test_nebezpecenstva(Collider2D& c) {
  // Once the level is decided, a deadly object no longer has any effect.
  if (_game::failed_vybehlo || _game::well_done_vybehlo) return;
  if (!obsahuje(c.name(), "smrt")) return;
  if (_game* g = _game::on_main_camera()) g->failed_prid();
  // A laser needs both "smrt" and "laser" in its collider's name; the first alone fails the level
  // without the shock.
  if (obsahuje(c.name(), "laser")) {
    if (ps) {
      ps->zahraj_shot("elektrika");
      ps->zahraj_shot("meow1");
    }
    Node& laser = c.node();
    if (RigidBody2D* krb = kruh_rb())
      krb->add_force((kruh->position().xy() - laser.position().xy()) * 15000.0f);
    if (auto* luc = laser.get_component<PathLine>(); luc && luc->vertex_count() >= 2) {
      // The beam bends to the cat for a moment (in the laser's own space).
      Vec2 povodny = luc->vertex(1);
      luc->set_vertex(1, laser.inverse_transform_point(node().position().xy()));
      luc->full_rebuild();
      Ref<PathLine> l = luc;
      // The beam's end goes back after 0.4 s, with the vertex count tested again because the line
      // may have changed by then.
      tween::delayed_call(0.4f, [l, povodny] {
        if (PathLine* p = l.get(); p && p->vertex_count() >= 2) {
          p->set_vertex(1, povodny);
          p->full_rebuild();
        }
      }).guard(*luc);
    }
  }
  krizikove_oci();
}

void macka_controller::krizikove_oci() {
  for (const char* meno : {"macka_oko1", "macka_oko2"}) {
    Node* oko = node().find(meno);
    if (!oko) continue;
    // Only the eye's sprite is hidden and its node stays active, because the cross is a child of
    // it.
    ukaz_sprite(oko, false);
    if (Node* k = oko->find("krizik")) k->set_active(true);
  }
}

}  // namespace mnau::game
