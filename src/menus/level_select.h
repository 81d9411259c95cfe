#pragma once
// Level select: the panel "Canvas/levelky" with every level as a button on paged
// sheets of nine. The pages are copies of one template page made the first time the
// panel opens in a scene; the operations are _menu's (declared in core/menu.h).
#include <string>
#include <string_view>

#include "platform/engine/component.h"

namespace mnau::game {

// On every level button: a click plays that button's level through the main camera's
// _menu. A locked button has it disabled, so its clicks do nothing.
class levelka_klik_skript : public platform::Component {
  MNAU_COMPONENT(levelka_klik_skript)
 public:
  static void describe(platform::FieldTable<levelka_klik_skript>&) {}
  void on_pointer_click(const platform::PointerEvent&) override;
};

// Page arithmetic of the level select: 67 pages of 9 buttons, button k for level k.
struct levelky_strany {
  static constexpr int kNaStranu = 9;
  static constexpr int kStran = 67;
  static constexpr int kTlacidiel = kNaStranu * kStran;  // 603; those above the last level hide
  // Page (from 0) that shows level L.
  static int strana_levelu(int L) { return (L - 1) / kNaStranu; }
};

// On the level select's panel: makes the copies of the template page a few per frame
// once the scene's next copy is prepared, so the first opening of the panel does not
// make them all in one frame. Disables itself when all 67 pages exist.
class priprava_stran : public platform::Component {
  MNAU_COMPONENT(priprava_stran)
 public:
  int strany_za_snimku = 6;
  static void describe(platform::FieldTable<priprava_stran>& t) {
    t.field("strany_za_snimku", &priprava_stran::strany_za_snimku);
  }

 protected:
  void update() override;
};

// Appends copies of the template page "page001" under the content, in order, at most
// najviac of them; the result is below 0 while pages are still missing.
int dopln_strany(platform::Node& lev_btns, int najviac);

// The thumbnail resource of a level button: "urovne/" + the last three characters of
// its name ("lev007" -> "urovne/007").
std::string obrazok_tlacidla(const std::string& meno_tlacidla);

class _menu;
// The main camera's menu component, or nullptr.
_menu* menu_na_kamere();

// Makes the panel's operations bindable from content.
void register_level_select_actions();

}  // namespace mnau::game
