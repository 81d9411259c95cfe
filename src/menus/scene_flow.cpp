#include "menus/scene_flow.h"

#include "ads/ogury_skript.h"

#include "audio/play_sound.h"
#include "core/game.h"
#include "core/menu.h"
#include "core/moje.h"
#include "core/scene_lookup.h"
#include "menus/hud_fps.h"
#include "shop/nakup_menu_skript.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/fps_counter.h"

namespace mnau::game {

using namespace platform;

namespace {

Node* required(const Scene&, std::string_view path) { return &require_object(path, "the game scene needs this object"); }

Node* required_by_name(const Scene& scene, std::string_view name) {
  Node* n = Engine::current().scenes().find_by_name(name);
  if (!n) throw ContentError(scene.name(), std::string(name), "", "the game scene needs an object of this name");
  return n;
}

}  // namespace

void _menu::najdi_objekty() {
  const Scene& s = *scene();
  ps = PlaySound::find();
  zakrytie = required(s, "Canvas_zakrytie/zakrytie");
  game_ui = required(s, "Canvas/game_ui");
  tit1 = required_by_name(s, "titulok");
  play1 = required_by_name(s, "play_btn");
  buttons_menu = required(s, "Canvas/buttons_menu");
  ciara_btn = required(s, "Canvas/buttons_menu/ciara_btn");
  macka_btn = required(s, "Canvas/buttons_menu/macka_btn");
  developed = required(s, "Canvas/developed");
  options_menu = required_by_name(s, "options_menu");
  options_poz = required_by_name(s, "options_pozadie");
  how_menu = required_by_name(s, "how_menu");
  how_poz = required_by_name(s, "how_pozadie");
  cheat_menu = required(s, "Canvas/cheat_menu");
}

void _menu::start() {
  najdi_objekty();
  // The level select is a panel of its own; it may not be in this scene yet.
  if (Node* slider = find_object("Canvas/levelky/slider01")) slider->set_active(false);
  if (prve_nacitanie()) nakup_menu_skript::novy_den();
  tween::set_alpha(*zakrytie, 1);
  zakrytie->set_active(true);
  // Placement timer: the cat comes 0.2 s after the scene's first frame.
  tween::delayed_call(0.2f, [this] { uvodne_odkrytie(); }).guard(*this);
  if (vynutena_levelka > 0) hrana_levelka = vynutena_levelka;
  if (hrana_melodia() != hrana_melodia_zaloha) hraj_melodiu();
  // The main menu plays over the background level without the in-level interface.
  if (hrana_levelka == 0) game_ui->set_active(false);
  if (hrana_levelka > 0 && trvanie_prechodu != 0) {
    trvanie_prechodu2 = milisec_of_day() - trvanie_prechodu;
    std::string line = "<color=yellow>trvanie_prechodu: " + std::to_string(trvanie_prechodu2) + "</color>";
    log::info(line);
    _moje::log(line);
  }
  if (hud_fps::ukaz_hudfps)
    if (auto* fps = node().get_component<FpsCounter>()) fps->set_enabled(true);
  if (hrana_levelka <= 0) {
    ogury_skript::skry_banner();
  } else {
    ogury_skript::ukaz_banner();
    ogury_skript::vyziadaj_rewarded();
  }
  // The next scene switch is ready before any button can ask for it.
  if (state.prepare_next_scene) nacitaj_scenu_na_pozadi();
}

void _menu::uvodne_odkrytie() {
  if (Node* levs = find_object("Canvas/levelky/levs")) levs->set_active(false);
  if (_game* g = _game::on_main_camera()) g->vytvor_macku();
  tween::alpha(*zakrytie, 0, 0.2f).on_complete([this] {
    if (ukaz_home && vynutena_levelka == 0) {
      hrana_levelka = 0;
      menu_prid();
    }
    zakrytie->set_active(false);
    vynutena_levelka = 0;
  });
}

void _menu::update() {
  // Keys pressed while an advertisement covers the game are the advertisement's (Escape
  // closes it): the menu takes them neither then nor in the frame it closes.
  const bool ad_shown = ogury_skript::reklama_na_obrazovke();
  const bool keys_for_ad = ad_shown || reklama_bola_na_obrazovke;
  reklama_bola_na_obrazovke = ad_shown;
  if (keys_for_ad) return;
  const Input& in = engine()->input();
  if (in.key_went_down(Key::escape) || in.key_went_down(Key::p)) {
    if (options_menu_prislo)
      options_menu_odid();
    else
      options_menu_prid();
  }
  if (in.key_went_down(Key::space) && levelky_ukazane) play_btn_click();
}

void _menu::nacitaj_scenu_na_pozadi() {
  // The same scene again: the button only picks the level number and lets it in.
  SceneManager& scenes = engine()->scenes();
  asyncLoad = scenes.load_in_background(scenes.active().name());
  asyncLoad->allow_activation = false;
}

void _menu::play_btn_click() {
  hrana_levelka = levelka;
  menu_odid();
  spusti_nacitanu_scenu();
}

void _menu::continue_btn_click() {
  const int h = hrana_levelka;
  const int L = levelka;
  int dalsia = h < L - 1 ? h + 1 : L;
  // Past the last level the third block's opening stretch comes round again.
  if (dalsia == kLevelCount) dalsia = 421 + _moje::random_range(-20, 20);
  hrana_levelka = dalsia;
  spusti_nacitanu_scenu();
}

void _menu::home_btn_click() {
  hrana_levelka = 0;
  ukaz_home = true;
  spusti_nacitanu_scenu();
}

void _menu::restart_btn_click() {
  spusti_nacitanu_scenu();
  // The fresh scene reports how long the switch took.
  trvanie_prechodu = milisec_of_day();
}

void _menu::spusti_nacitanu_scenu() {
  scena_po_medziscene = "uroven" + zero_padded(levelka, 3);
  if (Node* cover = zakrytie.get()) {
    // The opening fade may still be running; this cover's own fade replaces it.
    tween::cancel(*cover);
    tween::set_alpha(*cover, 1);
    cover->set_active(true);
    tween::alpha(*cover, 0, 0.1f).delay(0.1f).on_complete([c = Ref<Node>(cover)] {
      if (c) c->set_active(false);
    });
  }
  if (!asyncLoad) nacitaj_scenu_na_pozadi();
  asyncLoad->allow_activation = true;
}

void register_scene_flow_actions() {
  auto& a = UiActions::global();
  a.add<_menu>("play_btn_click", &_menu::play_btn_click);
  a.add<_menu>("continue_btn_click", &_menu::continue_btn_click);
  a.add<_menu>("home_btn_click", &_menu::home_btn_click);
  a.add<_menu>("restart_btn_click", &_menu::restart_btn_click);
  a.add<_menu>("spusti_nacitanu_scenu", &_menu::spusti_nacitanu_scenu);
}

}  // namespace mnau::game
