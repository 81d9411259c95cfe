// The level select's pages: built once per scene from the template page, each button
// named, gated and starred for its level; thumbnails and page activity follow the
// shown page.
#include "core/level_numbers.h"
#include "core/menu.h"
#include "core/scene_lookup.h"
#include "menus/level_select.h"
#include "platform/engine/require.h"
#include "platform/engine/log.h"
#include "platform/engine/node.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas_renderer.h"
#include "platform/resources/resources.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/paged_scroll_view.h"
#include "ui/funny_tween.h"
#include "ui/zmen_kurzor.h"

namespace mnau::game {

using namespace platform;

namespace {

bool zacina(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

PagedScrollView& pohlad(Node& panel) {
  return require_component<PagedScrollView>(require_child(panel, "levs"));
}

// The thumbnails a page still has to show: each button's image without a picture and
// its file. Levels without a layout yet have no thumbnail and stay empty; one picture
// means the page was done on an earlier visit.
std::vector<std::pair<Image*, std::string>> obrazky_strany(Node& strana) {
  std::vector<std::pair<Image*, std::string>> out;
  Resources& res = Resources::current();
  for (Node* btn : strana.children()) {
    if (!zacina(btn->name(), "lev")) continue;
    auto& obr = require_component<Image>(require_child(*btn, "obr_masked/obr_x"));
    if (obr.has_sprite()) break;
    std::string subor = res.picture_file(obrazok_tlacidla(btn->name()));
    if (!subor.empty()) out.emplace_back(&obr, std::move(subor));
  }
  return out;
}

// Active nodes below the content, depth first in child order, whose names begin with "lev".
void zbieraj_tlacidla(Node& n, std::vector<Ref<Node>>& out) {
  for (Node* dieta : n.children()) {
    if (!dieta->active_self()) continue;
    if (zacina(dieta->name(), "lev")) out.emplace_back(dieta);
    zbieraj_tlacidla(*dieta, out);
  }
}

// The newest playable level: its marker leaves the button for the page, just under
// it, and the button wiggles.
void oznac_najnovsiu(Node& btn) {
  Node* trojuholnik = btn.find("trojuholnik");
  if (!trojuholnik) return;
  Node* strana = btn.parent();
  const Vec2 s = btn.local_scale().xy();
  const Vec2 p = trojuholnik->anchored_position();
  trojuholnik->set_parent(strana, false);
  trojuholnik->set_sibling_index(btn.sibling_index());
  trojuholnik->set_anchored_position(btn.anchored_position() + Vec2{p.x * s.x, p.y * s.y});
  trojuholnik->set_active(true);
  if (!btn.get_component<funny_tween>()) btn.add_component<funny_tween>().typ_animacie = 3;
}

void pomenuj_tlacidlo(Node& btn, int k) {
  btn.set_name("lev" + zero_padded(k, 3));
  Node& txt = require_child(btn, "txt");
  require_component<Label>(txt).set_text(std::to_string(std::stoi(btn.name().substr(btn.name().size() - 3))));
  if (k > kLevelCount) btn.set_active(false);
}

// Locked buttons keep the template's look (lock on, no stars); the states are all set,
// so a button gated before shows the progress of now.
void nastav_zamok_a_hviezdy(Node& btn, int k) {
  auto& kurzor = require_component<zmen_kurzor>(btn);
  auto& klik = require_component<levelka_klik_skript>(btn);
  Node& hviezdy = require_child(btn, "hviezdy");
  Node& zamok = require_child(btn, "zamok");
  const bool odomknute = k <= _menu::levelka;
  kurzor.aktivovane = odomknute;
  klik.set_enabled(odomknute);
  hviezdy.set_active(odomknute);
  zamok.set_active(!odomknute);
  if (!odomknute) return;
  const std::string& h = _menu::pole_hviezdy[static_cast<size_t>(k - 1)];
  const char* mena[3] = {"hviezda01", "hviezda02", "hviezda03"};
  for (size_t i = 0; i < 3; ++i) require_child(hviezdy, mena[i]).set_active(i < h.size() && h[i] != '0');
}

}  // namespace

int dopln_strany(Node& lev_btns, int najviac) {
  Node& vzor = require_child(lev_btns, "page001");
  const Vec2 a = vzor.anchored_position();
  int urobene = 0;
  for (int i = static_cast<int>(lev_btns.child_count()) + 1; i <= levelky_strany::kStran && urobene < najviac; ++i) {
    Node* kopia = instantiate(vzor, &lev_btns);
    kopia->set_local_rotation(0);
    // The view lays the pages out again when it is set up; the height stays the template's.
    kopia->set_anchored_position({a.x + static_cast<float>(i - 1) * 1000, a.y});
    kopia->set_name("page" + zero_padded(i, 3));
    ++urobene;
  }
  return static_cast<int>(lev_btns.child_count()) - levelky_strany::kStran;
}

bool pripravene_tlacidla::dopln(Node& lev_btns, int najviac) {
  if (strany > 0 && (levelka != _menu::levelka || hviezdy != _menu::pole_hviezdy))
    for (size_t i = 0; i < tlacidla.size(); ++i) nastav_zamok_a_hviezdy(*tlacidla[i], static_cast<int>(i) + 1);
  levelka = _menu::levelka;
  hviezdy = _menu::pole_hviezdy;
  const std::vector<Node*> vsetky = lev_btns.children();
  for (int urobene = 0; strany < static_cast<int>(vsetky.size()) && urobene < najviac; ++urobene) {
    Node& strana = *vsetky[static_cast<size_t>(strany++)];
    if (!strana.active_self()) continue;
    const size_t od = tlacidla.size();
    zbieraj_tlacidla(strana, tlacidla);
    for (size_t i = od; i < tlacidla.size(); ++i) {
      const int k = static_cast<int>(i) + 1;
      pomenuj_tlacidlo(*tlacidla[i], k);
      nastav_zamok_a_hviezdy(*tlacidla[i], k);
    }
  }
  return strany >= static_cast<int>(vsetky.size());
}

namespace {

// The panel's pictures are made ahead on the picture worker (in a window) and kept, and
// so are the thumbnails of the page it would open on: its first opening only draws. The
// pages, arrows and slider show only once the panel is in: their pictures are asked
// for as they will be laid out then (of the pages only the one it opens on: all share
// the same pictures).
void obrazky_vopred(Engine& e, Node& levelky, Node& lev_btns) {
  const int h = _menu::hrana_levelka != 0 ? _menu::hrana_levelka : _menu::levelka;
  Node* strana = lev_btns.find("page" + zero_padded(levelky_strany::strana_levelu(h) + 1, 3));
  if (auto* canvas = e.module<CanvasRenderer>()) {
    canvas->prefetch(levelky);
    for (Node* dieta : require_child(levelky, "levs").children())
      if (dieta != &lev_btns) canvas->prefetch(*dieta, true);
    canvas->prefetch(require_child(levelky, "slider01"), true);
    if (strana) canvas->prefetch(*strana, true);
  }
  Renderer* r = e.module<Renderer>();
  if (r && strana)
    for (auto& obrazok : obrazky_strany(*strana)) r->textures().prefetch(obrazok.second);
}

}  // namespace

void priprava_stran::update() {
  // The scene's next copy is prepared first: that frame is the scene's longest already.
  _menu* m = menu_na_kamere();
  if (!m || !m->asyncLoad || m->asyncLoad->progress() < 0.9f) return;
  Node* lev_btns = node().find("levs/lev_btns");
  if (!lev_btns) {
    set_enabled(false);
  } else if (dopln_strany(*lev_btns, strany_za_snimku) >= 0 && tlacidla.dopln(*lev_btns, strany_za_snimku)) {
    set_enabled(false);
    obrazky_vopred(*engine(), node(), *lev_btns);
  }
}

void _menu::nastav_levelky() {
  najdi_levelky();
  total_money_txt->set_text("<sprite=4>" + std::to_string(peniaze) + "<sprite=0>");
  if (levelky_nastavene) return;
  levelky_nastavene = true;

  Node& lev_btns = require_child(*levelky, "levs/lev_btns");
  // Usually made already, a few per frame since the scene started.
  dopln_strany(lev_btns, levelky_strany::kStran);
  pripravene_tlacidla vlastne;
  auto* priprava = levelky->get_component<priprava_stran>();
  pripravene_tlacidla& hotove = priprava ? priprava->tlacidla : vlastne;
  hotove.dopln(lev_btns, levelky_strany::kStran);
  if (priprava) priprava->set_enabled(false);
  pole_lev_btns = hotove.tlacidla;
  if (levelka >= 1 && levelka <= static_cast<int>(pole_lev_btns.size()))
    oznac_najnovsiu(*pole_lev_btns[static_cast<size_t>(levelka - 1)]);
  PagedScrollView& view = pohlad(*levelky);
  Ref<_menu> self(this);
  view.add_page_changed_listener([self](int strana) {
    if (!self) return;
    naposledy_ukazana_strana = strana;
    self->nastav_obrazky_akt_page(strana);
  });
  view.Start2();

  const int h = hrana_levelka != 0 ? hrana_levelka : levelka;
  const int strana = levelky_strany::strana_levelu(h);
  log::info("hrana_levelka: " + std::to_string(hrana_levelka));
  log::info("levelka: " + std::to_string(levelka));
  log::info("strana: " + std::to_string(strana));
  view.SetPage(strana, false);
  view.nastav_sipky();
}

void _menu::nastav_obrazky_akt_page(int) {
  najdi_levelky();
  const int c = pohlad(*levelky).current_page();
  Node& lev_btns = require_child(*levelky, "levs/lev_btns");
  for (auto& [obr, subor] : obrazky_strany(require_child(lev_btns, "page" + zero_padded(c + 1, 3)))) {
    // The empty image's colour is the placeholder card's; the picture shows as it is.
    obr->set_sprite(subor);
    obr->set_color({1, 1, 1, 1});
  }
  // The neighbours' thumbnails are decoded ahead, so the next swipe finds them ready.
  if (Renderer* r = engine()->module<Renderer>())
    for (int p : {c + 1, c - 1})
      if (Node* sused = p >= 0 ? lev_btns.find("page" + zero_padded(p + 1, 3)) : nullptr)
        for (auto& obrazok : obrazky_strany(*sused)) r->textures().prefetch(obrazok.second);
  const std::vector<Node*> strany = lev_btns.children();
  for (int p = 0; p < static_cast<int>(strany.size()); ++p) strany[static_cast<size_t>(p)]->set_active(p >= c - 1 && p <= c + 1);
}

}  // namespace mnau::game
