// Coins: the count-up that every change of the balance in the menus goes through, and
// the developer's grant.
#include <cmath>
#include <string>

#include "audio/play_sound.h"
#include "core/menu.h"
#include "core/scene_lookup.h"
#include "platform/render/particle_burst.h"
#include "platform/tween/tween.h"
#include "platform/ui/label.h"

namespace mnau::game {

using namespace platform;

namespace {

constexpr float kCakanieOdmeny = 1.0f;
constexpr float kTrvaniePocitania = 1.2f;
const char* const kStitkyPenazi[] = {"Canvas/ciara_menu/total_money", "Canvas/levelky/total_money",
                                     "Canvas/macka_menu/total_money"};
// No burst at the cat shop's label: its panel shows the cat, not the coins.
const char* const kIskryPenazi[] = {"Canvas/ciara_menu/total_money/particles_peniaze",
                                    "Canvas/levelky/total_money/particles_peniaze"};

std::string text_penazi(int suma) { return "<sprite=4>" + std::to_string(suma) + "<sprite=0>"; }

void spocitaj(int mnozstvo) {
  const int stare = _menu::peniaze;
  // Labels of this scene: a count-up that outlives its scene writes nowhere.
  std::vector<Ref<Label>> stitky;
  for (const char* cesta : kStitkyPenazi)
    if (Label* l = find_component<Label>(cesta)) stitky.emplace_back(l);
  _menu::peniaze += mnozstvo;
  _menu::uloz_hru();
  const int nove = _menu::peniaze;
  tween::value(static_cast<float>(stare), static_cast<float>(nove), kTrvaniePocitania, [stitky](float v) {
    for (const Ref<Label>& l : stitky)
      if (l) l->set_text(text_penazi(static_cast<int>(std::trunc(v))));
  });
  if (nove <= stare) return;
  if (PlaySound* ps = PlaySound::find()) ps->zahraj("positivewin");
  for (const char* cesta : kIskryPenazi)
    if (auto* iskry = find_component<ParticleBurst>(cesta)) iskry->play();
}

}  // namespace

void _menu::pripocitaj_a_animuj_nakupene_peniaze(int mnozstvo) {
  tween::delayed_call(mnozstvo < 0 ? 0.0f : kCakanieOdmeny, [mnozstvo] { spocitaj(mnozstvo); });
}

void _menu::pridaj_peniaze() {
  peniaze += 1000;
  uloz_hru();
}

}  // namespace mnau::game
