#include "core/game.h"

#include "audio/play_sound.h"
#include "core/menu.h"
#include "core/scene_lookup.h"
#include "core/uroven_hodnoty.h"
#include "drawing/awesome_2d_camera.h"
#include "drawing/hints.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"

namespace mnau::game {

using namespace platform;

_game* _game::on_main_camera() {
  Camera* cam = Camera::main();
  return cam ? cam->node().get_component<_game>() : nullptr;
}

void _game::start() {
  well_done_vybehlo = false;
  failed_vybehlo = false;
  urovne = &require_object("urovne", "the game scene needs a level container \"urovne\"");
  std::string template_name = "macka_vzor" + zero_padded(_menu::typ_macky(), 2);
  macka_vzor = urovne->find(template_name);
  vypni_vsetky_urovne();
  failed = find_object("Canvas/failed");
  ps = PlaySound::find();
}

void _game::vypni_vsetky_urovne() {
  std::string running = _menu::nazov_sceny_podla_lev(_menu::hrana_levelka);
  for (Node* child : urovne->children())
    if (child->name().rfind("uroven", 0) == 0 && child->name() != running) child->set_active(false);
}

void _game::vytvor_macku() {
  aktualna_uroven = &_menu::running_level();
  aktualna_uroven->set_active(true);
  uroven_hodnoty& settings = hodnoty_urovne(*aktualna_uroven);
  macka_poloha = &settings.node();
  if (!macka_vzor)
    throw content_error_at(*urovne, "macka_vzor" + zero_padded(_menu::typ_macky(), 2), "",
                           "no cat template for the selected skin");

  platform::Ref<Node> previous_ring = kruh;
  // The template is inactive, so the copy runs nothing until it is placed and named.
  Node* cat = instantiate(*macka_vzor, aktualna_uroven.get());
  cat->set_position(macka_poloha->position());
  cat->set_rotation(0);
  cat->set_name("macka1");
  macka = cat;
  kruh = cat->find("kruh");
  cat->set_active(true);
  kreslenie_dovolene = true;

  if (auto* framing = node().get_component<Awesome2DCamera>()) {
    if (framing->targets.size() < 2) framing->targets.resize(2);
    framing->targets[0] = aktualna_uroven->find("roh01");
    framing->targets[1] = aktualna_uroven->find("roh02");
  }
  if (stara_macka) {
    // The previous cat's "kruh" may sit beside it under the level; with the new cat
    // there too, the name alone could pick the new one.
    Node* old_ring = previous_ring.get();
    if (!old_ring)
      if (Node* p = stara_macka->parent()) old_ring = p->find("kruh");
    if (old_ring && old_ring != kruh.get() && !old_ring->is_descendant_of(cat)) old_ring->destroy();
    stara_macka->destroy();
  }
  // The level just placed is never the one to switch off (a second placement in the
  // same scene would otherwise hide the running level).
  if (stara_uroven && stara_uroven != aktualna_uroven) stara_uroven->set_active(false);
  stara_macka = cat;
  stara_uroven = aktualna_uroven;

  hint = aktualna_uroven->find("hint");
  if (hint) hint->set_active(false);

  bool auto_hint = settings.auto_hint;
  tween::delayed_call(0.2f, [auto_hint] {
    if (auto_hint && may_show_hint(_menu::hrana_levelka)) show_hint();
  }).guard(*this);

  if (has_hint_button(_menu::hrana_levelka)) return;
  // Levels 1-3 and every level above 200 have no hint button: the ink bar takes its place.
  if (hint) hint->set_active(false);
  if (Node* btn = find_object("Canvas/game_ui/hint_btn")) btn->set_active(false);
  if (Node* bar = find_object("Canvas/game_ui/bar")) bar->set_anchored_position({40, bar->anchored_position().y});
}

void _game::failed_prid() {
  if (well_done_vybehlo || failed_vybehlo) return;
  failed_vybehlo = true;
  kreslenie_pozastavene = true;
  if (failed) tween::move_anchored_x(*failed, 0, 0.5f);
  if (ps) ps->zahraj("failed");
  if (!failed) return;
  if (Node* buttons = failed->find("buttons")) {
    Node* cat_btn = buttons->find("macka_btn");
    Node* line_btn = buttons->find("ciara_btn");
    bool only_line = cat_btn && !cat_btn->active_self() && line_btn && line_btn->active_self();
    buttons->set_anchored_position({only_line ? 85.0f : 0.0f, buttons->anchored_position().y});
  }
}

void _game::zastav_hru() {
  Engine::current().time().set_time_scale(0);
  AudioListener::set_volume(0);
}

void _game::spusti_hru() {
  Engine::current().time().set_time_scale(original_timescale);
  AudioListener::set_volume(1);
}

}  // namespace mnau::game
