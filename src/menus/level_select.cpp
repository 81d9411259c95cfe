/*
 * Opens and closes the level select and starts the level whose button is clicked. Opening sends
 * the other menus out, pauses drawing, slides the panel in and only then has nastav_levelky finish
 * the pages; closing undoes the pause and brings back what was behind the panel. A click travels
 * from the button through the main camera's _menu to lev_btn_click, which sets hrana_levelka and
 * lets the next scene in. Slide, cover and page building run in tween callbacks, so
 * levelky_ukazane records whether the panel is still wanted.
 */
#include "menus/level_select.h"

#include "platform/ui/canvas_renderer.h"

#include "core/game.h"
#include "core/level_numbers.h"
#include "core/menu.h"
#include "core/scene_lookup.h"
#include "platform/engine/engine.h"
#include "platform/engine/require.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_renderer.h"
#include "platform/ui/label.h"

namespace mnau::game {

using namespace platform;

namespace {

constexpr float kPanelIn = 0;
constexpr float kPanelOut = 2600;

void ukaz(Node& panel, const char* dieta, bool zobraz) { require_child(panel, dieta).set_active(zobraz); }

// The panel in place hides the whole screen behind its opaque backdrop: the level under
// it need not be drawn.
void zakry_svet(bool zakryty) {
  if (Camera* c = Camera::main()) c->world_covered = zakryty;
}

// The pages are ready: the view, its slider, no waiting indicator.
void ukaz_strany(Node& panel) {
  ukaz(panel, "levs", true);
  ukaz(panel, "loading", false);
  ukaz(panel, "slider01", true);
}

}  // namespace

std::string obrazok_tlacidla(const std::string& meno_tlacidla) {
  // The length check keeps the unsigned n - 3 from wrapping round, which would make substr throw;
  // a shorter name is used whole.
  const size_t n = meno_tlacidla.size();
  return "urovne/" + meno_tlacidla.substr(n >= 3 ? n - 3 : 0);
}

_menu* menu_na_kamere() {
  Camera* cam = Camera::main();
  return cam ? cam->node().get_component<_menu>() : nullptr;
}

void levelka_klik_skript::on_pointer_click(const PointerEvent&) {
  if (_menu* m = menu_na_kamere()) m->lev_btn_click(node());
}

void _menu::najdi_levelky() {
  // Opening, closing and page building all call this first, so whichever runs first does the
  // lookup.
  if (levelky) return;
  Node* panel = &require_object(engine()->scenes(), "Canvas/levelky");
  levelky = panel;
  auto label = [panel](const char* meno) -> Label* {
    return &require_component<Label>(require_child(*panel, meno));
  };
  total_score_txt = label("total_score");
  total_stars_txt = label("total_stars");
  total_money_txt = label("total_money");
}

void _menu::levelky_prid() {
  najdi_levelky();
  Node& panel = *levelky;
  menu_odid();
  options_menu_odid();
  total_score_txt->set_text("score " + std::to_string(score()));
  total_stars_txt->set_text("<sprite=7>" + std::to_string(stars()) + "/" + std::to_string(kLevelCount * 3));
  total_money_txt->set_text("<sprite=4>" + std::to_string(peniaze) + "<sprite=0>");
  // Must follow options_menu_odid, which can clear this same flag.
  _game::kreslenie_pozastavene = true;
  // Built pages show at once; the first opening keeps the waiting indicator until built.
  if (levelky_nastavene) ukaz_strany(panel);
  levelky_ukazane = true;
  tween::move_anchored_y(panel, kPanelIn, 0.1f).ease(Ease::quad_in).on_complete([this] {
    // The panel may have been closed during the slide; covering the world then would leave the
    // level undrawn with nothing in front of it.
    if (levelky_ukazane) zakry_svet(true);
    tween::delayed_call(0.1f, [this] {
      nastav_levelky();
      ukaz_strany(*levelky);
      // All it shows (its slider and arrows too) is kept for the next scene's first opening.
      if (auto* canvas = engine()->module<CanvasRenderer>()) canvas->prefetch(*levelky);
    }).guard(*this);
  });
  if (Node* ui = find_object("Canvas/game_ui")) ui->set_active(false);
}

void _menu::levelky_odid() {
  najdi_levelky();
  Node& panel = *levelky;
  _game::kreslenie_pozastavene = false;
  // Uncovered before the slide out starts, so the level is drawn while the panel is still leaving.
  zakry_svet(false);
  ukaz(panel, "levs", false);
  levelky_ukazane = false;
  tween::move_anchored_y(panel, kPanelOut, 0.5f).ease(Ease::quad_in);
  // Level 0 means the main menu was behind the panel, so it returns; a positive number means a
  // level was, so its interface does.
  if (hrana_levelka == 0) {
    menu_prid();
  } else if (hrana_levelka > 0) {
    if (Node* ui = find_object("Canvas/game_ui")) ui->set_active(true);
  }
}

void _menu::lev_btn_click(Node& go) {
  const std::string& meno = go.name();
  int L = 0;
  try {
    // "lev007" gives 7. A name under three characters makes substr throw and one without digits
    // makes stoi throw; both become a content error that points at the button.
    L = std::stoi(meno.substr(3, 3));
  } catch (const std::exception&) {
    throw content_error_at(go, "", "name", "a level button is named \"lev\" and three digits");
  }
  hrana_levelka = L;
  scena_po_medziscene = nazov_sceny_podla_lev(L);
  spusti_nacitanu_scenu();
}

void register_level_select_actions() {
  auto& a = UiActions::global();
  a.add<_menu>("levelky_prid", &_menu::levelky_prid);
  a.add<_menu>("levelky_odid", &_menu::levelky_odid);
}

}  // namespace mnau::game
