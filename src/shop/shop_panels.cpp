// The two shop panels, "Canvas/ciara_menu" (line styles) and "Canvas/macka_menu" (cat
// skins). They share one layout and one set of rules; each operation of _menu picks its
// shop's names, string and prices and runs the shared step.
#include <string>

#include "audio/play_sound.h"
#include "core/menu.h"
#include "core/moje.h"
#include "core/scene_lookup.h"
#include "menus/level_select.h"
#include "menus/panel_motion.h"
#include "platform/render/particle_burst.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "shop/kupene.h"
#include "shop/shop.h"

namespace mnau::game {

using namespace platform;

namespace {

// Anchored y of an open panel and of one parked out of view.
constexpr float kPanelIn = 0;
constexpr float kPanelOut = -6000;
// Items up to this number unlock by stars; the ones above it cost coins.
constexpr int kPoslednyZaHviezdy = 4;

// What tells one shop from the other.
struct Obchod {
  const char* druh;  // "ciara" or "macka": prefix of the items and of the buy button
  Node& panel;
  std::string& kupene;
  // A function rather than a stored number, because odomkni changes the string between building
  // the Obchod and the repaint in nastav, which has to mark the new item.
  int (*vybrany)();  // the selected item, as every other reader of the string sees it
  // Refers to _menu's own field, so an offer made by one click is still there for the next; 0
  // means nothing is on offer.
  int& na_kupenie;
  // Star prices of items 2, 3 and 4 at indexes 0, 1 and 2; item 1 is always owned and has none.
  const std::array<int, 3>& ceny_cookies;
  int cena;  // coins for an item above kPoslednyZaHviezdy
  Label& total_score;
  Label& total_stars;
  Label& total_money;
};

// najdi_obchody has to run first, because the initialiser dereferences the panel and labels it
// finds. The result holds references into the menu, so each operation builds its own and keeps
// none.
Obchod obchod_ciar(_menu& m) {
  m.najdi_obchody();
  return {"ciara",
          *m.ciara_menu,
          _menu::kupene_ciary,
          &_menu::typ_ciary,
          m.ciara_na_kupenie,
          m.ceny_cookies_ciara,
          _menu::kCenaCiary,
          *m.total_score_txt2,
          *m.total_stars_txt2,
          *m.total_money_txt2};
}

Obchod obchod_maciek(_menu& m) {
  m.najdi_obchody();
  return {"macka",
          *m.macka_menu,
          _menu::kupene_macky,
          &_menu::typ_macky,
          m.macka_na_kupenie,
          m.ceny_cookies_macka,
          _menu::kCenaMacky,
          *m.total_score_txt3,
          *m.total_stars_txt3,
          *m.total_money_txt3};
}

Node& kontajner(const Obchod& o) { return require_child(o.panel, "kontajner"); }
// The line shop's button is "ciara_buy", the cat shop's "macka_buy".
Node& buy_button(const Obchod& o) { return require_child(o.panel, std::string(o.druh) + "_buy"); }
Node& obrys(const Node& item) { return require_child(item, "obrys"); }

// An empty name gives '\0', which is no item digit; back() on an empty string would be undefined.
char posledny_znak(const std::string& s) { return s.empty() ? '\0' : s.back(); }

// Repaints the whole panel from the saved state: totals, outline, locks and star prices. It relies
// on nothing drawn earlier, so it serves both for opening a panel and after a purchase attempt.
void nastav(const Obchod& o) {
  o.total_score.set_text("score " + std::to_string(_menu::score()));
  o.total_stars.set_text("<sprite=7>" + std::to_string(_menu::stars()) + "/1800");
  o.total_money.set_text("<sprite=4>" + std::to_string(_menu::peniaze) + "<sprite=0>");
  buy_button(o).set_active(false);
  // Padded to match the end of the item names: selected item 3 becomes "03", which outlines
  // "ciara03" and no other.
  const std::string vybrany = zero_padded(o.vybrany(), 2);
  for (Node* item : kontajner(o).children()) {
    const std::string& meno = item->name();
    // The length check comes first because size() - 2 would wrap round on a shorter name and
    // compare would throw.
    const bool je_vybrany = meno.size() >= 2 && meno.compare(meno.size() - 2, 2, vybrany) == 0;
    obrys(*item).set_active(je_vybrany);
    // Ownership is stored as single digits, so the last character of the name is enough to look it
    // up.
    require_child(*item, "zamok").set_active(!kupene::vlastni(o.kupene, posledny_znak(meno)));
  }
  // Only the star-priced items get a price here: i = 0 writes the label under "ciara02", i = 2 the
  // one under "ciara04".
  for (int i = 0; i < 3; ++i) {
    const std::string cesta = std::string(o.druh) + zero_padded(i + 2, 2) + "/zamok/buy_text";
    require_component<Label>(require_child(kontajner(o), cesta))
        .set_text("<sprite=7>" + std::to_string(o.ceny_cookies[i]));
  }
}

// Moves the outline to the clicked item, then either offers it for purchase or selects it. An item
// not yet owned is only outlined: the owned string stays as it is until buy_click succeeds.
void item_click(const Obchod& o, Node& tr) {
  // find lets a sibling without an outline pass, while the clicked item itself is required to have
  // one.
  if (Node* rodic = tr.parent())
    for (Node* item : rodic->children())
      if (Node* ram = item->find("obrys")) ram->set_active(false);
  obrys(tr).set_active(true);
  const char d = posledny_znak(tr.name());
  // The owned string has one digit per item, so a shop can hold nine at most; a name ending in
  // "10" would yield '0' and is refused here.
  if (d < '1' || d > '9') throw content_error_at(tr, "", "", "a shop item's name ends in its number, 1 to 9");
  Node& buy = buy_button(o);
  if (!kupene::vlastni(o.kupene, d)) {
    buy.set_active(true);
    require_component<Label>(require_child(buy, "textik2"))
        .set_text(d - '0' <= kPoslednyZaHviezdy ? "UNLOCK" : "BUY");
    // Remembered for buy_click, which gets no item of its own.
    o.na_kupenie = d - '0';
    return;
  }
  // An owned item is selected at once and saved. Clearing the offer below makes a later buy_click
  // do nothing, even if another item was on offer before.
  kupene::vyber(o.kupene, d);
  _menu::uloz_hru();
  buy.set_active(false);
  o.na_kupenie = 0;
}

// Grants item n and celebrates it. vyber appends the digit, so the unlocked item becomes the
// selected one too: "12" with n = 5 becomes "125". n must be 1 to 9 to fit one character.
void odomkni(const Obchod& o, int n) {
  kupene::vyber(o.kupene, static_cast<char>('0' + n));
  Node& item = require_child(kontajner(o), std::string(o.druh) + zero_padded(n, 2));
  Node& iskry = require_child(o.panel, "particles01");
  // Moved before it plays, so the burst goes off at the unlocked item.
  iskry.set_position(item.position());
  require_component<ParticleBurst>(iskry).play();
  if (PlaySound* ps = PlaySound::find()) ps->zahraj("positivewin");
}

// Tries to buy the item offered by the last item_click. Stars are a threshold and are not spent;
// coins are deducted.
void buy_click(const Obchod& o) {
  const int n = o.na_kupenie;
  if (n == 0) return;
  // The offer outlives a successful unlock; an item already owned is never paid twice.
  if (kupene::vlastni(o.kupene, static_cast<char>('0' + n))) return;
  // n is at least 2 here, as item 1 counts as owned and has returned above, so n - 2 stays within
  // the three prices. With a price of 30 and 22 stars, the message asks for 8 more.
  if (n <= kPoslednyZaHviezdy) {
    const int cena = o.ceny_cookies[n - 2];
    const int hviezdy = _menu::stars();
    if (hviezdy < cena)
      _moje::infoska("you need " + std::to_string(cena - hviezdy) + " more cookies !");
    else
      odomkni(o, n);
  } else if (_menu::peniaze < o.cena) {
    _moje::infoska("not enough coins");
  } else {
    odomkni(o, n);
    // A negative amount gets no waiting time. The count-up subtracts it, saves the new balance and
    // rolls the money labels down.
    _menu::pripocitaj_a_animuj_nakupene_peniaze(-o.cena);
  }
  // Reached after a refusal as well: the repaint then hides the buy button and puts the outline
  // back on the item that is really selected.
  _menu::uloz_hru();
  nastav(o);
}

// The panel is activated before it moves, so the slide in can be seen.
void prid(Node& panel) {
  panel.set_active(true);
  tween::move_anchored_y(panel, kPanelIn, 0.1f).ease(Ease::quad_in);
}

void odid(Node& panel) { panel_out_y(panel, kPanelOut, 0.5f); }

}  // namespace

// Every name that does not begin with "macka" goes to the line shop. With no _menu found, the
// click is dropped.
void item_klik_skript::on_pointer_click(const PointerEvent&) {
  _menu* m = menu_na_kamere();
  if (!m) return;
  if (node().name().starts_with("macka"))
    m->macka_item_click(node());
  else
    m->ciara_item_click(node());
}

// Looks up both panels and their labels on first use and keeps them, so any shop operation may
// come first. Later calls return at once while both panels are set.
void _menu::najdi_obchody() {
  if (ciara_menu && macka_menu) return;
  auto label = [](Node& panel, const char* meno) {
    return &require_component<Label>(require_child(panel, meno));
  };
  ciara_menu = &require_object("Canvas/ciara_menu");
  macka_menu = &require_object("Canvas/macka_menu");
  total_score_txt2 = label(*ciara_menu, "total_score");
  total_stars_txt2 = label(*ciara_menu, "total_stars");
  total_money_txt2 = label(*ciara_menu, "total_money");
  total_score_txt3 = label(*macka_menu, "total_score");
  total_stars_txt3 = label(*macka_menu, "total_stars");
  total_money_txt3 = label(*macka_menu, "total_money");
}

void _menu::ciara_menu_prid() {
  options_menu_odid();
  // Has to precede prid: this call resolves ciara_menu through najdi_obchody, and it fills the
  // panel before it slides in.
  nastav_ciara_menu();
  prid(*ciara_menu);
}

void _menu::macka_menu_prid() {
  // Taken on opening, so that macka_menu_odid can tell whether the selection has changed by the
  // time the panel closes.
  typ_macky_zaloha = typ_macky();
  options_menu_odid();
  nastav_macka_menu();
  prid(*macka_menu);
}

void _menu::ciara_menu_odid() {
  najdi_obchody();
  odid(*ciara_menu);
}

void _menu::macka_menu_odid() {
  najdi_obchody();
  odid(*macka_menu);
  // The menu's cat is the template of the skin: a new skin needs a fresh scene.
  if (typ_macky() != typ_macky_zaloha) home_btn_click();
}

// Each of these six builds the description of its shop afresh and passes it to the shared step.
void _menu::nastav_ciara_menu() { nastav(obchod_ciar(*this)); }
void _menu::nastav_macka_menu() { nastav(obchod_maciek(*this)); }
void _menu::ciara_item_click(Node& tr) { item_click(obchod_ciar(*this), tr); }
void _menu::macka_item_click(Node& tr) { item_click(obchod_maciek(*this), tr); }
void _menu::ciara_buy_click() { buy_click(obchod_ciar(*this)); }
void _menu::macka_buy_click() { buy_click(obchod_maciek(*this)); }

// The item clicks are not among these names: they arrive through item_klik_skript, which passes on
// the clicked node.
void register_shop_actions() {
  auto& a = UiActions::global();
  a.add<_menu>("ciara_menu_prid", &_menu::ciara_menu_prid);
  a.add<_menu>("ciara_menu_odid", &_menu::ciara_menu_odid);
  a.add<_menu>("macka_menu_prid", &_menu::macka_menu_prid);
  a.add<_menu>("macka_menu_odid", &_menu::macka_menu_odid);
  a.add<_menu>("ciara_buy_click", &_menu::ciara_buy_click);
  a.add<_menu>("macka_buy_click", &_menu::macka_buy_click);
  a.add<_menu>("pridaj_peniaze", &_menu::pridaj_peniaze);
}

}  // namespace mnau::game
