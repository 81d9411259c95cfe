#include "drawing/draw_line.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "cat/macka_controller.h"
#include "completion/well_done_skript.h"
#include "core/game.h"
#include "core/menu.h"
#include "core/scene_lookup.h"
#include "core/uroven_hodnoty.h"
#include "drawing/hints.h"
#include "platform/engine/engine.h"
#include "platform/engine/layers.h"
#include "platform/engine/log.h"
#include "platform/pathline/path_line.h"
#include "platform/physics/collider.h"
#include "platform/physics/queries.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/path_line_renderer.h"
#include "platform/resources/resources.h"
#include "platform/render/sprite_renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "ui/funny_tween.h"

namespace mnau::game {

using namespace platform;

namespace {

// Drawing sees everything but decorations.
constexpr uint32_t kPrekazky = ~(1u << Layers::kTransparentFX);

constexpr std::string_view kPotrebne = "the drawing needs this object";

bool je_nebezpecne(const Collider2D& c) { return c.name().find("smrt") != std::string::npos; }

void zapni_sprite(Node* n, bool on) {
  if (!n) return;
  if (auto* s = n->get_component<SpriteRenderer>()) s->set_enabled(on);
}


// Unsigned angle between two vectors in degrees (0 for a zero vector).
float neorientovany_uhol(Vec2 a, Vec2 b) {
  float n = std::sqrt(a.length_squared() * b.length_squared());
  if (n < 1e-15f) return 0;
  float c = std::clamp(Vec2::dot(a, b) / n, -1.0f, 1.0f);
  return std::acos(c) * kRad2Deg;
}

// The copy's shapes lie exactly on the line's own: they pair only with what the line's
// layers do not reach already, instead of making every contact of the line twice.
void opakuje_vrstvy(Node& kopia, const Node& povodna) {
  for (auto* c : kopia.get_components<Collider2D>()) c->set_repeats_layer(povodna.layer());
  for (const char* meno : {"zaciatok", "koniec"}) {
    Node* k = kopia.find(meno);
    const Node* p = povodna.find(meno);
    if (!k || !p) continue;
    for (auto* c : k->get_components<Collider2D>()) c->set_repeats_layer(p->layer());
  }
}

}  // namespace

void reset_drawing_state() { DrawLine::state = InkState{}; }

DrawLine* DrawLine::find() { return find_component<DrawLine>("kreslenie"); }

InkTable DrawLine::zostatok_atramentu_test() {
  return parse_ink_table(Resources::current().read_text(kInkTableFile), kInkTableFile);
}

float DrawLine::rozpocet_atramentu(int level) {
  if (level < 1 || level > kLevelCount)
    throw std::out_of_range("no ink budget for level " + std::to_string(level) +
                            " (levels run from 1 to 600)");
  return ink_budget(level, zostatok_atramentu_test()[static_cast<size_t>(level - 1)]);
}

float DrawLine::AngleBetween(Vec2 vector1, Vec2 vector2) {
  return std::atan2(vector1.x * vector2.y - vector1.y * vector2.x,
                    vector1.x * vector2.x + vector1.y * vector2.y) *
         57.295776f;
}

Vec2 DrawLine::PerpendicularClockwise(Vec2 v) { return Vec2{v.y, -v.x}.normalized(); }

Vec2 DrawLine::PerpendicularCounterClockwise(Vec2 v) { return {-v.y, v.x}; }

// --- set-up ---

void DrawLine::start() {
  if (_menu::hrana_levelka == 0) {
    // The menu background level is not drawn on.
    set_enabled(false);
    return;
  }
  // Line vertices are written in world units and read back as the caps' local positions.
  const Affine2 m = node().world_matrix();
  if (m.a != 1 || m.b != 0 || m.c != 0 || m.d != 1 || m.tx != 0 || m.ty != 0)
    throw content_error_at(node(), "", "", "the drawing object must sit at the origin without rotation or scale");

  m_Camera = Camera::main();
  m_Points.clear();
  kapsla = &require_child(node(), "kapsla", kPotrebne);

  mnozstvo_atramentu = rozpocet_atramentu(_menu::hrana_levelka);
  mnozstvo_atramentu_zac = mnozstvo_atramentu;

  fill_amount = 1;
  Node& maska_node = require_object("Canvas/game_ui/bar/maska", kPotrebne);
  maska = &require_component<Image>(maska_node, "the ink bar's fill needs an Image");
  maska->set_fill_amount(1);
  Node& bar = *maska_node.parent();
  cookie01 = &require_child(bar, "cookie01", kPotrebne);
  cookie02 = &require_child(bar, "cookie02", kPotrebne);
  cookie03 = &require_child(bar, "cookie03", kPotrebne);
  podbar_cerveny = &require_child(bar, "podbar_cerveny", kPotrebne);

  const uroven_hodnoty& hodnoty = hodnoty_urovne(_menu::running_level());
  minute1 = hodnoty.minute1;
  minute2 = hodnoty.minute2;
  minute3 = hodnoty.minute3;

  nakresli_cookies();

  pero = &require_child(node(), "pero", kPotrebne);
  pero->set_active(false);
  zapni_sprite(pero.get(), false);  // only the selected style's child shows
  nastav_pero();

  mousePosition_zaloha = {};

  _game::kreslenie_pozastavene = true;
  tween::delayed_call(0.3f, [] { _game::kreslenie_pozastavene = false; }).guard(*this);
}

void DrawLine::nakresli_cookies() {
  well_done_skript::hviezda1_ziskana = true;
  well_done_skript::hviezda2_ziskana = true;
  well_done_skript::hviezda3_ziskana = true;
  // cookie01 and cookie03 mark the two ends of the bar in the scene.
  float a = cookie01->anchored_position().x;
  float b = cookie03->anchored_position().x;
  auto poloz = [&](Node& c, float minuta) {
    c.set_anchored_position({a + (b - a) * minuta / 100, c.anchored_position().y});
  };
  poloz(*cookie01, minute1);
  poloz(*cookie02, minute2);
  poloz(*cookie03, minute3);
}

void DrawLine::nastav_pero() {
  const std::string styl = zero_padded(_menu::typ_ciary(), 2);
  for (Node* c : pero->children()) {
    const std::string& n = c->name();
    c->set_active(n.size() >= 2 && n.compare(n.size() - 2, 2, styl) == 0);
  }
}

void DrawLine::zapni_pero(bool pravda) {
  if (pero) pero->set_active(pravda);
}

bool DrawLine::dotyk_ray(Vec2 bod1, Vec2 bod2) const {
  Vec2 d = bod2 - bod1;
  // Only the first collider each test reports counts: a hazard in front hides a wall.
  RaycastHit2D hit = physics2d::ray_cast(bod1, d, d.length(), kPrekazky);
  if (hit && !je_nebezpecne(*hit.collider)) return true;
  RaycastHit2D disk = physics2d::circle_cast(bod1, 0.15f, {}, 0, kPrekazky);
  return disk && !je_nebezpecne(*disk.collider);
}

// --- ink ---

void DrawLine::uber_atrament() {
  mnozstvo_atramentu -= 1;
  fill_amount = mnozstvo_atramentu / mnozstvo_atramentu_zac;

  // Every new vertex restarts the bar from the previous target.
  tween::cancel(node());
  Ref<Image> m = maska;
  tween::value(fill_amount_zaloha, fill_amount, 0.15f, [m](float v) {
    if (m) m->set_fill_amount(v);
  }).owner(node());
  fill_amount_zaloha = fill_amount;

  if (fill_amount <= 0) {
    if (podbar_cerveny) podbar_cerveny->set_active(true);
    // Both the vertex that empties the bar and the one below zero land here; the
    // restart button gets one attention animation.
    if (!restart_upozornenie_) {
      restart_upozornenie_ = true;
      tween::delayed_call(2.0f, [] {
        if (_game::well_done_vybehlo || _game::failed_vybehlo) return;
        Node* btn = find_object("Canvas/game_ui/restart3_btn");
        if (!btn || btn->get_component<funny_tween>()) return;
        auto& ft = btn->add_component<funny_tween>();
        ft.typ_animacie = 5;
      }).guard(*this);
    }
  }
  if (fill_amount < 1 - minute1 * 0.01f) {
    well_done_skript::hviezda3_ziskana = false;
    stratit_cookie(cookie01.get());
  }
  if (fill_amount < 1 - minute2 * 0.01f) {
    well_done_skript::hviezda2_ziskana = false;
    stratit_cookie(cookie02.get());
  }
  if (fill_amount < 1 - minute3 * 0.01f) {
    well_done_skript::hviezda1_ziskana = false;
    stratit_cookie(cookie03.get());
  }
}

void DrawLine::stratit_cookie(Node* cookie) {
  // Later charges find it shrinking or gone; the first animation already ends there.
  if (!cookie || !cookie->active_self() || tween::is_tweening(*cookie)) return;
  Ref<Node> c = cookie;
  tween::scale(*cookie, {0.01f, 0.01f, 0}, 0.2f).on_complete([c] {
    if (c) c->set_active(false);
  });
}

// --- the frame ---

void DrawLine::update() {
  Camera* cam = m_Camera ? m_Camera.get() : Camera::main();
  if (!cam) return;
  Input& input = engine()->input();
  Pointer in;
  in.went_down = input.pointer_went_down();
  in.is_down = input.pointer_is_down();
  in.went_up = input.pointer_went_up();
  in.p = cam->screen_to_world(input.pointer_position());
  in.over_ui = in.went_down && pointer_over_ui();
  krok(in);
}

void DrawLine::krok(const Pointer& in) {
  if (_game::kreslenie_pozastavene) return;
  const Vec2 p = in.p;
  if (pero) pero->set_position(Vec3(p, pero->position().z));
  if (!_game::kreslenie_dovolene || _game::well_done_vybehlo || _game::failed_vybehlo) zapni_pero(false);
  if (!_game::kreslenie_dovolene) {
    // Out of ink: pressing anywhere shows the red marker until the button comes up.
    if (in.went_down && mnozstvo_atramentu <= 0 && podbar_cerveny) podbar_cerveny->set_active(true);
    if (in.went_up && mnozstvo_atramentu <= 0 && podbar_cerveny) podbar_cerveny->set_active(false);
    return;
  }
  if (_menu::hrana_levelka == 0) return;

  if (in.went_down) {
    // A press always ends the old stroke's claim on the pointer, even one whose
    // release was missed while drawing was suspended.
    kreslim_ = false;
    zaciatok_v_dotyku = false;
    if (in.over_ui) {
      // A button press, not a stroke.
    } else if (dotyk_ray(p, p + Vec2{0.1f, 0})) {
      zaciatok_v_dotyku = true;
    } else {
      zapni_pero(true);
      Reset(p);
    }
  }

  if (in.is_down || in.went_down) {
    if (zaciatok_v_dotyku) {
      if (dotyk_ray(p, p + Vec2{0.1f, 0})) {
        dotykovka = p;
      } else {
        zaciatok_v_dotyku = false;
        Reset(p);
      }
    } else if (kreslim_ && ciara) {
      if (zaciatok_vymazany && dotyk_ray(p, mousePosition_zaloha.xy())) {
        nakresli_kapslu(false, p);
        return;
      }
      if (kapsla) kapsla->set_active(false);
      const Vec3 bod(p, 0);
      bool nove = std::find(m_Points.begin(), m_Points.end(), bod) == m_Points.end();
      bool dost_daleko = false;
      if (nove && m_Points.size() > 1 && Vec2::distance(p, mousePosition_zaloha.xy()) > 0.5f) {
        int n = ciara->vertex_count();
        dost_daleko = n < 2 || Vec2::distance(ciara->vertex(n - 1), ciara->vertex(n - 2)) > 0.5f;
      }
      if (nove && (m_Points.size() <= 1 || dost_daleko))
        pridaj_bod(p);
      else
        nasleduj(p);
      aktualizuj_zaciatok();
    }
  }

  if (in.went_up || fill_amount < 0) {
    dotykovka = {};
    zapni_pero(false);
    if (fill_amount < 0) _game::kreslenie_dovolene = false;
    if (kreslim_) dokonci_ciaru(p);
  }
}

// --- the line ---

void DrawLine::Reset(Vec2 p) {
  zaciatok_vymazany = false;
  const std::string vzor_meno = "ciara_vzor" + zero_padded(_menu::typ_ciary(), 2);
  Node& vzor = require_child(node(), vzor_meno, "no line template for the selected style");
  Node* kopia = instantiate(vzor, &node());
  kopia->set_name("ciara");
  kopia->set_active(true);
  ciara = &require_component<PathLine>(*kopia, "a line template needs a PathLine");
  m_Points.clear();

  // A stroke that starts by leaving an obstacle begins just outside its edge.
  priesecnik = {};
  Vec2 s = p;
  if (dotykovka != Vec2{}) {
    RaycastHit2D hit = physics2d::line_cast(p, dotykovka);
    if (hit && hit.point != Vec2{}) {
      priesecnik = hit.point - (hit.point - p).normalized() * 0.2f;
      s = priesecnik;
    }
  }

  zaciatok = &require_child(*kopia, "zaciatok", kPotrebne);
  zaciatok_obrys = &require_child(*zaciatok, "obrys", kPotrebne);
  koniec = &require_child(*kopia, "koniec", kPotrebne);
  zaciatok->set_position(Vec3(s, 0));
  koniec->set_position(Vec3(s, 0));
  kreslim_ = true;
}

void DrawLine::pridaj_bod(Vec2 p) {
  PathLine& l = *ciara;
  if (!zaciatok_vymazany && l.vertex_count() >= 2) {
    // The template's two placeholders.
    l.remove_vertex(0);
    l.remove_vertex(0);
  }
  zaciatok_vymazany = true;
  Vec2 q = priesecnik != Vec2{} ? priesecnik : p;
  m_Points.emplace_back(q, 0);
  l.append_vertex(q);
  priesecnik = {};
  dotykovka = {};
  l.full_rebuild();
  zapni_pero(true);
  uber_atrament();
  if (l.vertex_count() >= 2) ukaz_sprity_zaciatku(false);
  mousePosition_zaloha = Vec3(p, 0);

  // Sharp corners: a line that doubles back at under 45 degrees gets its corner vertex
  // doubled and the earlier copy pushed aside, so the smoothed strip keeps a real turn.
  int c = l.vertex_count();
  if (c >= 4) {
    Vec2 roh = l.vertex(c - 3);
    Vec2 a = l.vertex(c - 2) - roh;
    Vec2 b = l.vertex(c - 4) - roh;
    float q_uhol = AngleBetween(a, b);
    if (std::fabs(q_uhol) < 45) {
      l.set_subdivisions(4);
      l.insert_vertex(c - 3, roh);
      Vec2 d = l.vertex(c - 3) - l.vertex(c - 4);
      Vec2 posun = q_uhol > 0 ? PerpendicularClockwise(d) * 0.2f : PerpendicularCounterClockwise(d) * 0.2f;
      l.set_vertex(c - 3, l.vertex(c - 3) + posun);
      l.full_rebuild();
    }
  }
  aktualizuj_zaciatok();
}

void DrawLine::nasleduj(Vec2 p) {
  PathLine& l = *ciara;
  if (!zaciatok_vymazany || l.vertex_count() == 0) return;
  l.set_vertex(l.vertex_count() - 1, p);
  if (koniec) koniec->set_position(Vec3(p, 0));
  l.full_rebuild();
  zapni_pero(true);
  aktualizuj_zaciatok();
}

void DrawLine::aktualizuj_zaciatok() {
  if (!ciara || !zaciatok || ciara->vertex_count() == 0 || !zaciatok_vymazany) return;
  zaciatok->set_local_position(Vec3(ciara->vertex(0), 0));
}

void DrawLine::ukaz_sprity_zaciatku(bool on) {
  zapni_sprite(zaciatok.get(), on);
  zapni_sprite(zaciatok_obrys.get(), on);
}

void DrawLine::dokonci_ciaru(Vec2 p) {
  kreslim_ = false;
  if (!ciara || ciara->node().destroy_pending()) return;
  PathLine& l = *ciara;
  Node& ciara_node = l.node();
  auto* body = ciara_node.get_component<RigidBody2D>();

  // Released before its first vertex (dragged out of a wall and let go at once): the
  // path holds only the template's placeholders, which must not become a body.
  if (!zaciatok_vymazany) {
    ciara_node.destroy();
    ciara = nullptr;
    return;
  }

  if (l.vertex_count() == 1) {
    // A tap: a small body whose only collider is the start cap's circle.
    if (body) body->set_mass(body->mass() * 0.2f);
    ukaz_sprity_zaciatku(true);
    if (zaciatok)
      if (auto* kruh = zaciatok->get_component<CircleCollider2D>()) kruh->set_radius(0.85f);
    if (koniec) koniec->set_active(false);
    if (auto* vlastny = ciara_node.get_component<Collider2D>()) vlastny->set_enabled(false);
  }
  if (l.vertex_count() == 0) {
    ciara_node.destroy();
    ciara = nullptr;
    return;
  }

  if (Vec2::distance(p, mousePosition_zaloha.xy()) < 0.25f && l.vertex_count() >= 3) {
    log::info("<color=red>mazem posledny point</color>");
    l.remove_vertex(l.vertex_count() - 1);
  }

  if (body) body->set_simulated(true);

  if (zaciatok) zaciatok->set_local_position(Vec3(l.vertex(0), 0));
  if (koniec) koniec->set_local_position(Vec3(l.vertex(l.vertex_count() - 1), 0));

  int n = l.vertex_count();
  if (n >= 6) {
    float medzera = Vec2::distance(l.vertex(n - 1), l.vertex(0));
    if (medzera < 0.5f) {
      if (medzera < 0.25f) l.remove_vertex(n - 1);
      l.set_closed(true);
      ukaz_sprity_zaciatku(true);
    }
  }

  // The line's colliders once more on "Default", on the line's own body: an invisible
  // copy without a body of its own.
  {
    std::unique_ptr<Node> kopia = copy_detached(ciara_node);
    if (auto* rb = kopia->get_component<RigidBody2D>()) rb->destroy();
    kopia->set_layer(Layers::kDefault);
    if (auto* r = kopia->get_component<PathLineRenderer>()) r->set_enabled(false);
    for (const char* meno : {"zaciatok", "koniec"}) {
      if (Node* cap = kopia->find(meno)) {
        cap->set_layer(Layers::kDefault);
        zapni_sprite(cap, false);
        for (Node* dieta : cap->children()) zapni_sprite(dieta, false);
      }
    }
    // Its collider shapes come from the path as it is now (trimmed, maybe closed).
    Node* neviditelna = instantiate(*kopia, &ciara_node);
    opakuje_vrstvy(*neviditelna, ciara_node);
    if (auto* l2 = neviditelna->get_component<PathLine>()) l2->full_rebuild();
  }

  l.full_rebuild();
  if (kapsla) kapsla->set_active(false);
  odisti_macku();
  fade_hint();
}

void DrawLine::odisti_macku() {
  if (macka_controller::macka_odistena) return;
  Node* uroven = _menu::akt_uroven();
  Node* macka = uroven ? uroven->find("macka1") : nullptr;
  if (!macka) return;
  if (auto* mc = macka->get_component<macka_controller>()) mc->odisti_macku();
}

void DrawLine::nakresli_kapslu(bool zaciatok_kreslenia, Vec2 p) {
  if (!ciara || ciara->vertex_count() == 0 || !kapsla) return;
  Vec2 posledny = ciara->vertex(ciara->vertex_count() - 1);
  if (koniec) koniec->set_local_position(Vec3(posledny, 0));
  kapsla->set_active(true);
  Vec2 s = zaciatok_kreslenia ? p : posledny;
  Vec2 d = p - s;
  kapsla->set_position(Vec3((s + p) * 0.5f, kapsla->position().z));
  kapsla->set_rotation(neorientovany_uhol({1, 0}, d) * (d.y >= 0 ? 1.0f : -1.0f) + 90);
  float h = d.length() / kapsla->local_scale().y;
  if (auto* sprite = kapsla->get_component<SpriteRenderer>()) sprite->size = {sprite->size.x, h};
  if (auto* tvar = kapsla->get_component<CapsuleCollider2D>()) tvar->set_size({tvar->size().x, h});
}

}  // namespace mnau::game
