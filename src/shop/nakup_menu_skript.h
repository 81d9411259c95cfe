#pragma once
// The daily reward: the panel "Canvas_nakup/daily_menu" that slides in and, when it is
// closed, counts 40 coins into the balance; and the main menu's gift control that opens
// it, shown only on a start that found a new day until the gift is taken.
#include "platform/engine/component.h"
#include "platform/engine/node.h"

namespace mnau::game {

// Game-wide state of the daily reward; a fresh start of the game has it default.
struct DailyGiftState {
  bool darcek_caka = false;  // this run found a new day and the gift is not taken yet
  platform::Ref<platform::Node> daily_menu;
  bool operator==(const DailyGiftState&) const = default;
};

class nakup_menu_skript : public platform::Component {
  MNAU_COMPONENT(nakup_menu_skript)
 public:
  static constexpr int kOdmena = 40;

  static inline DailyGiftState state;
  static inline platform::Ref<platform::Node>& daily_menu = state.daily_menu;

  static void describe(platform::FieldTable<nakup_menu_skript>&) {}

  // The panel comes in / goes out; going out grants the coins.
  void daily_menu_prid();
  void daily_menu_odid();

  // A start found a new day: the gift waits. Whether it still does.
  static void novy_den() { state.darcek_caka = true; }
  static bool darcek_caka() { return state.darcek_caka; }

 protected:
  void start() override;
};

// On the gift control of the main menu: its child "krabica" (the gift the player taps)
// is shown while the gift waits.
class darcek_skript : public platform::Component {
  MNAU_COMPONENT(darcek_skript)
 public:
  static void describe(platform::FieldTable<darcek_skript>&) {}

 protected:
  void start() override;
  void update() override;

 private:
  platform::Ref<platform::Node> krabica;
};

// Back to a fresh start of the game.
void reset_shop_state();

// Makes the daily panel's operations bindable from content.
void register_daily_actions();

}  // namespace mnau::game
