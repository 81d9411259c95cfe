#pragma once
// Level select: the panel "Canvas/levelky" with every level as a button on paged
// sheets of nine. The pages are copies of one template page made the first time the
// panel opens in a scene; the operations are _menu's (declared in core/menu.h).
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/node.h"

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

// The level buttons made ready page by page: named for their levels, gated and
// starred from the progress as it stood when they were done.
struct pripravene_tlacidla {
  int strany = 0;                                // pages whose buttons are done
  std::vector<platform::Ref<platform::Node>> tlacidla;  // in level order
  int levelka = 0;                               // the progress they show
  std::vector<std::string> hviezdy;
  // Gates and stars the buttons done so far again if the progress is no longer what
  // they show, then does up to najviac more pages of lev_btns (whose pages must all
  // exist). True when every page is done.
  bool dopln(platform::Node& lev_btns, int najviac);
};

// On the level select's panel: prepares the pages a few per frame once the scene's next
// copy is prepared (the copies of the template page, then their buttons), so that the
// first opening of the panel does not do it all in one frame. Disables itself when
// every page is ready; the opening finishes what is left.
class priprava_stran : public platform::Component {
  MNAU_COMPONENT(priprava_stran)
 public:
  int strany_za_snimku = 6;
  pripravene_tlacidla tlacidla;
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
