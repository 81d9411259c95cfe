/*
 * Handles a won level from evaluation to the rating prompt. well_done_prid() counts the stars,
 * starts the panel's slide and saves the result at once; the rest is a chain of timed steps, in
 * which the stars land, the last landing starts the score count, and the end of the count
 * schedules the buttons, confetti and prompt. nastav() must run first, because it finds the
 * objects and remembers the places and sizes the later steps return to. The star flags are shared
 * game-wide state, and the score is worked out from the ink left in DrawLine.
 */
#include "completion/well_done_skript.h"

#include <algorithm>
#include <cmath>

#include "ads/ogury_skript.h"
#include "audio/play_sound.h"
#include "core/game.h"
#include "core/menu.h"
#include "core/moje.h"
#include "core/scene_lookup.h"
#include "drawing/draw_line.h"
#include "platform/engine/content_error.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particle_burst.h"
#include "platform/services/app_services.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

namespace mnau::game {

using namespace platform;

namespace {

constexpr const char* kTestLevel = "test_level";
// Anchored x at which a rating panel is parked; showing it sets x to 0. The panel's y is kept both
// ways.
constexpr float kPosunRatingu = -6000;

bool v_testovacej_scene() { return _moje::scena() == kTestLevel; }

std::string score_text(int v) { return "<size=70%>score</size>\n" + std::to_string(v); }

const char* bool_text(bool b) { return b ? "True" : "False"; }

}  // namespace

// The static names such as pocet_hviezd are references into state, so assigning a fresh struct
// resets them too.
void reset_completion_state() { well_done_skript::state = LevelWonState{}; }

well_done_skript* well_done_skript::find() { return find_component<well_done_skript>("Canvas/well_done"); }

void well_done_skript::start() { nastav(); }

// Runs its body once, whether start() or a win comes first. A second pass would take the moved
// stars and the zero-sized buttons for their resting values.
void well_done_skript::nastav() {
  if (nastavene_) return;
  nastavene_ = true;
  konfety_vystrelene = false;
  // Level 0 means none is set, and zapis_score() refuses to record it, so the number is taken from
  // the scene here.
  if (_menu::hrana_levelka == 0) _menu::hrana_levelka = _moje::levelka_podla_sceny();
  pocet_hviezd = 0;

  auto child = [&](const char* path) -> Node& {
    return require_child(node(), path, "the level-complete panel needs this object");
  };
  auto label = [&](const char* path) -> Label& {
    return require_component<Label>(child(path), "the level-complete panel needs a label here");
  };
  auto prompt = [&](const char* path) -> Node& { return require_object(path, "the rating prompt panel is missing"); };

  well_done = &node();
  buttons = &child("buttons");
  ps = PlaySound::find();
  score_txt = &label("score_txt");
  napis_txt = &label("tit/napis_txt");
  hviezda1 = &child("tit/hviezdy/hviezda01");
  hviezda2 = &child("tit/hviezdy/hviezda02");
  hviezda3 = &child("tit/hviezdy/hviezda03");
  rating_menu1 = &prompt("Canvas/rating_menu1");
  rating_menu2 = &prompt("Canvas/rating_menu2");

  score_txt->set_text(score_text(0));
  score_txt->node().set_active(false);
  Label& peniaze = label("peniaze_txt");
  peniaze.set_text("<sprite=4>0");
  peniaze.node().set_active(false);

  // The size has to be read before it is zeroed; vyskoc_buttons() grows the group back to it.
  sc = buttons->local_scale();
  buttons->set_local_scale({0, 0, 0});

  poloha_h1 = hviezda1->anchored_position();
  poloha_h2 = hviezda2->anchored_position();
  poloha_h3 = hviezda3->anchored_position();
  // The stars wait at these places at eight times their size until hviezdy_prid() flies them to
  // the saved positions at scale 1.
  const Vec2 mimo[3] = {{-1500, 2200}, {0, 2200}, {1500, 2200}};
  Node* stars[3] = {hviezda1.get(), hviezda2.get(), hviezda3.get()};
  for (int k = 0; k < 3; ++k) {
    stars[k]->set_anchored_position(mimo[k]);
    stars[k]->set_local_scale({8, 8, 8});
  }
}

// --- evaluation ---

std::string well_done_skript::napis(bool h1, bool h2, bool h3, int level) {
  // Tested first, so the last level gets this text whatever stars were won.
  if (level == kLevelCount) return "New levels\ncoming soon";
  std::string s = "You did it!";
  // The highest flag decides: a third star alone already gives "Awesome!!!".
  if (h1) s = "Good job!";
  if (h2) s = "Well done!";
  if (h3) s = "Awesome!!!";
  return s;
}

void well_done_skript::well_done_prid() {
  // A level is won once and never after it was lost.
  if (_game::well_done_vybehlo || _game::failed_vybehlo) return;
  nastav();  // a win in the very first frame still finds the panel ready
  kamera_na_macku();
  // Setting this flag turns away a second call and also silences the wobble sounds.
  _game::well_done_vybehlo = true;
  _game::kreslenie_dovolene = false;
  pocet_hviezd = int(hviezda1_ziskana) + int(hviezda2_ziskana) + int(hviezda3_ziskana);
  if (ps) ps->zahraj_shot("well");

  napis_txt->set_text(napis(hviezda1_ziskana, hviezda2_ziskana, hviezda3_ziskana, _menu::hrana_levelka));
  log::info(std::string("hviezda1_ziskana : ") + bool_text(hviezda1_ziskana));
  log::info(std::string("hviezda2_ziskana : ") + bool_text(hviezda2_ziskana));
  log::info(std::string("hviezda3_ziskana : ") + bool_text(hviezda3_ziskana));

  tween::move_anchored_x(*well_done, 0, 0.375f);
  // The wait of 0.4 s lets the panel finish its 0.375 s slide before the stars set off.
  tween::delayed_call(0.4f, [this] { hviezdy_prid(); }).guard(*this);
  // Recorded and saved before any of the presentation has run.
  zapis_score();
}

// Scores come in steps of ten. A fill of 0.125 gives 25, then 2.5, which rounds to 2 and scores
// 20; a fill of 0.375 gives 75, then 7.5, which rounds to 8 and scores 80.
int well_done_skript::score_z_atramentu(float fill) {
  // Single precision throughout, each step rounded to float like the ink itself.
  float s = fill * 200.0f;
  s = s * 0.1f;
  float r = std::nearbyint(s);  // the default rounding: halves go to the even neighbour
  float v = r / 0.1f;
  // A broken budget (no ink at all) can give NaN or infinity: never a score out of range.
  if (!(v >= 0)) v = 0;
  // The limits must come before the cast, as converting an out-of-range float to int is undefined.
  if (v > 200) v = 200;
  return static_cast<int>(v);
}

int well_done_skript::score_na_zapisanie() { return score_z_atramentu(DrawLine::fill_amount); }

// The result has exactly three characters. "100" merged with only the third flag gives "101", and
// an empty old string counts as "000".
std::string well_done_skript::zluc_hviezdy(const std::string& stary, bool h1, bool h2, bool h3) {
  const bool flags[3] = {h1, h2, h3};
  std::string s(3, '0');
  for (size_t k = 0; k < 3; ++k) {
    // Anything but a won star in the old string counts as not won.
    bool uz = k < stary.size() && stary[k] == '1';
    s[k] = uz || flags[k] ? '1' : '0';
  }
  return s;
}

// Needs a played level from 1 up to the size of the list; zapis_score() checks this before
// calling.
void well_done_skript::vypocitaj_ulozny_string_hviezd() {
  std::string& s = _menu::pole_hviezdy[static_cast<size_t>(_menu::hrana_levelka - 1)];
  s = zluc_hviezdy(s, hviezda1_ziskana, hviezda2_ziskana, hviezda3_ziskana);
}

// Levels count from 1 and the lists from 0, hence h - 1. A level other than the current one is a
// replay; winning the current one stores its score and unlocks the next.
void well_done_skript::zapis_score() {
  const int h = _menu::hrana_levelka;
  const int L = _menu::levelka;
  if (h == 0) {
    log::error("hru neukladam - hrana levelka je 0!!!!!!!!!!!!!!!!!!");
    return;
  }
  if (h < 0 || h > static_cast<int>(_menu::pole_score.size()) ||
      h > static_cast<int>(_menu::pole_hviezdy.size())) {
    log::error("hru neukladam - level " + std::to_string(h) + " has no record");
    return;
  }
  int& stary = _menu::pole_score[static_cast<size_t>(h - 1)];
  const int novy = score_na_zapisanie();
  if (h != L) {
    // A replay only improves a score that was recorded before.
    if (stary != 0 && novy > stary) stary = novy;
    // Stars are merged even when the replay's score does not beat the record.
    vypocitaj_ulozny_string_hviezd();
  } else {
    stary = novy;
    vypocitaj_ulozny_string_hviezd();
    // At the last level the number stays put, so it does not run past kLevelCount.
    if (L < kLevelCount) _menu::levelka = L + 1;
  }
  // In the test scene the result changes only in memory and is not saved.
  if (!v_testovacej_scene()) _menu::uloz_hru();
}

// --- presentation ---

void well_done_skript::hviezdy_prid() {
  // With no star to land, nothing would start the count, so it is started directly.
  if (pocet_hviezd <= 0) {
    zapni_pocitanie();
    return;
  }
  Node* stars[3] = {hviezda1.get(), hviezda2.get(), hviezda3.get()};
  const Vec2 domov[3] = {poloha_h1, poloha_h2, poloha_h3};
  // The first pocet_hviezd stars fly, whichever flags were won. Starts are 0.22 s apart and a
  // flight takes 0.24 s, so they land at about 0.24, 0.46 and 0.68 s.
  for (int k = 0; k < std::min(pocet_hviezd, 3); ++k) {
    Node& star = *stars[k];
    float d = 0.22f * static_cast<float>(k);
    tween::move_anchored(star, domov[k], 0.24f).delay(d).on_complete([this, k] { pristan_hviezda(k + 1); });
    tween::rotate_by(star, 360, 0.36f).delay(d);
    tween::scale(star, {1, 1, 1}, 0.36f).delay(d);
  }
}

void well_done_skript::pristan_hviezda(int k) {
  _menu::zemetrasenie(0.2f, 0.1f);
  if (ps) ps->zahraj_shot("puk" + std::to_string(k));
  Node* star = k == 1 ? hviezda1.get() : k == 2 ? hviezda2.get() : hviezda3.get();
  if (star)
    if (Node* fx = star->find("particles_cookies"))
      if (auto* burst = fx->get_component<ParticleBurst>()) burst->play();
  // k counts from 1, so this holds for the last star to land and the count starts once.
  if (k == pocet_hviezd) zapni_pocitanie();
}

void well_done_skript::zapni_pocitanie() {
  score_txt->node().set_active(true);
  // Far enough below zero that the first step of the count plays a coin. After that x must rise by
  // more than 50 for the next one, so a score of 200 gives at most four.
  posledny_zvuk_ = -100;
  const int ciel = score_na_zapisanie();
  Ref<Label> label = score_txt;
  tween::value(0, static_cast<float>(ciel), 0.2f,
               [this, label](float x) {
                 if (label) label->set_text(score_text(static_cast<int>(x)));
                 if (x - posledny_zvuk_ > 50) {
                   if (ps) ps->zahraj_shot("coin_well_done");
                   posledny_zvuk_ = x;
                 }
               })
      .owner(node())
      .on_complete([this, label] {
        // Writes the score itself at the end, instead of relying on the last truncated step.
        if (label) label->set_text(score_text(score_na_zapisanie()));
        ukaz_buttons();
      });
}

// Keeps the cat at least 40 percent of the frame's height away from either corner marker. With the
// markers at 0 and 10 and the cat at 8, the share to roh02 is 0.2, so they move to 2 and 12: the
// height stays 10 and the cat sits 4 from roh02. The signed height makes this work whichever
// marker is higher. Both shares add up to 1, so at most one of the two cases applies.
void well_done_skript::kamera_na_macku() {
  Node* cat = _game::macka.get();
  Node* level = _menu::akt_uroven();
  Node* roh01 = level ? level->find("roh01") : nullptr;
  Node* roh02 = level ? level->find("roh02") : nullptr;
  if (!cat || !roh01 || !roh02) return;
  const float c = cat->position().y;
  const float r1 = roh01->position().y;
  const float r2 = roh02->position().y;
  const float h = r2 - r1;
  if (h == 0) return;  // a frame without height has no side to keep the cat from
  auto posun = [](Node& n, float y) { tween::move_y(n, y, 2).ease(Ease::cubic_in_out); };
  if ((r2 - c) / h < 0.4f) {
    posun(*roh02, c + 0.4f * h);
    posun(*roh01, c - 0.6f * h);
  }
  if ((c - r1) / h < 0.4f) {
    posun(*roh01, c - 0.4f * h);
    posun(*roh02, c + 0.6f * h);
  }
}

void well_done_skript::ukaz_buttons() {
  const int n = pocet_hviezd;
  // Sets the button delay of 4 * a: 1.6 s after three stars, which leaves room for the confetti at
  // 0.8 s, and 0.64 s otherwise.
  const float a = n == 3 ? 0.4f : 0.16f;

  tween::delayed_call(1.0f, [this] {
    const int h = _menu::hrana_levelka;
    bool prompt_level = h == 5 || h == 10 || h == 15;
    // On these levels the prompt takes the interstitial's place until an answer has stored the
    // key; from then on they show the interstitial too.
    if (prompt_level && !key_value_store(Engine::current()).has_key(kluc_rating))
      rating_menu1_prid();
    else
      ogury_skript::ukaz_interstitial();
  }).guard(*this);

  if (n == 3) tween::delayed_call(0.8f, [this] { vystrel_konfety(); }).guard(*this);

  tween::delayed_call(4 * a, [this] { vyskoc_buttons(); }).guard(*this);

  // Only the line-shop button shown: the group moves right to stay centred.
  Node* cat_btn = buttons->find("macka_btn");
  Node* line_btn = buttons->find("ciara_btn");
  bool len_ciara = cat_btn && !cat_btn->active_self() && line_btn && line_btn->active_self();
  buttons->set_anchored_position({len_ciara ? 85.0f : 0.0f, buttons->anchored_position().y});
}

void well_done_skript::vystrel_konfety() {
  konfety_vystrelene = true;
  if (Node* kruh = _game::kruh.get())
    if (auto* body = kruh->get_component_in_parent<RigidBody2D>())
      body->add_force({0, 3000}, ForceMode::Force);
  if (ps) ps->zahraj_shot("konfety");
  Node* cat = _game::macka.get();
  Node* fx = cat ? cat->find("particles_konfety") : nullptr;
  if (!fx) {
    log::error("content error: the cat has no \"particles_konfety\"");
    return;
  }
  // Off the cat, so the confetti stays where it was fired.
  fx->set_parent(nullptr, true);
  fx->set_local_rotation(50);
  if (auto* burst = fx->get_component<ParticleBurst>()) burst->play();
}

void well_done_skript::vyskoc_buttons() {
  // Starts at double size and tilted by 30 degrees, then snaps to the saved size and upright in
  // 0.15 s.
  buttons->set_local_scale(sc * 2.0f);
  buttons->set_local_rotation(-30);
  tween::scale(*buttons, sc, 0.15f);
  tween::rotate(*buttons, 0, 0.15f);
  _menu::zemetrasenie(0.2f, 0.1f);
  if (ps) ps->zahraj_shot("hit01");
}

// --- rating prompt ---

void well_done_skript::rating_menu1_prid() {
  if (v_testovacej_scene()) return;
  rating_menu1->set_anchored_position({0, rating_menu1->anchored_position().y});
}

void well_done_skript::rating_menu1_odid() {
  rating_menu1->set_anchored_position({kPosunRatingu, rating_menu1->anchored_position().y});
}

// Swaps the panels without storing an answer, so leaving here undecided lets the prompt return on
// a later win.
void well_done_skript::rating_menu2_prid() {
  rating_menu1_odid();
  rating_menu2->set_anchored_position({0, rating_menu2->anchored_position().y});
}

void well_done_skript::rating_menu2_odid() {
  rating_menu2->set_anchored_position({kPosunRatingu, rating_menu2->anchored_position().y});
}

// Only the key's presence is tested by ukaz_buttons(), not its value.
void well_done_skript::uloz_rating() {
  KeyValueStore& s = key_value_store(Engine::current());
  s.set_int(kluc_rating, 1);
  s.flush();
}

void well_done_skript::rating_menu1_no_click() {
  uloz_rating();
  rating_menu1_odid();
}

void well_done_skript::rating_menu2_never_click() {
  uloz_rating();
  rating_menu2_odid();
}

void well_done_skript::chod_na_google_play() {
  // The answer is stored and flushed before the link is opened, since that can put the game in the
  // background.
  uloz_rating();
  rating_menu1_odid();
  AppServices& app = AppServices::of(Engine::current());
  std::string link = "market://details?id=" + app.application_id();
  log::info("link: " + link);
  app.open_link(link);
}

// Content binds its controls by these strings, so they must stay in step with it.
// rating_menu1_prid is not listed because ukaz_buttons() calls it from code.
void register_completion_actions() {
  auto& a = UiActions::global();
  a.add<well_done_skript>("rating_menu2_prid", &well_done_skript::rating_menu2_prid);
  a.add<well_done_skript>("rating_menu1_odid", &well_done_skript::rating_menu1_odid);
  a.add<well_done_skript>("rating_menu2_odid", &well_done_skript::rating_menu2_odid);
  a.add<well_done_skript>("rating_menu1_no_click", &well_done_skript::rating_menu1_no_click);
  a.add<well_done_skript>("rating_menu2_never_click", &well_done_skript::rating_menu2_never_click);
  a.add<well_done_skript>("chod_na_google_play", &well_done_skript::chod_na_google_play);
}

}  // namespace mnau::game
