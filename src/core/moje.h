#pragma once
// _moje: small helpers every part of the game uses.
#include <string>

#include "platform/engine/math.h"
#include "platform/engine/node.h"

namespace mnau::game {

// The on-screen developer log's game-wide state.
struct DevLogState {
  platform::Ref<platform::Node> log_txt;
  bool ukaz_log_txt = false;

  bool operator==(const DevLogState&) const = default;
};

class _moje {
 public:
  static inline DevLogState state;
  static inline platform::Ref<platform::Node>& log_txt = state.log_txt;
  static inline bool& ukaz_log_txt = state.ukaz_log_txt;

  // Uniform integer in [od_vratane, do_vratane], both ends included.
  static int random_range(int od_vratane, int do_vratane);
  // The node's position lies inside the main camera's view grown by offset.
  static bool on_screen(const platform::Node& target, float offset);
  // The same without the top edge.
  static bool on_screen_mimo_top(const platform::Node& target, float offset);
  // The level number in a scene name "levelNNN", else 0.
  static int levelka_podla_sceny();
  static std::string scena();
  // Appends a line to the on-screen developer log (when it is on).
  static void log(const std::string& s, bool vymaz_stare = false);
  // Switches the on-screen log on (cleared, showing "******") or off (emptied, hidden).
  static void prepni_log();
  // Shows txt in the notification strip for four seconds.
  static void infoska(const std::string& txt);
  static void kopiruj_transform(platform::Node& obj, const platform::Node& kam);
  static platform::Vec3 uhol_inspector(const platform::Node& go);
  static void nastav_sorting_layer(platform::Node& obj, const std::string& hladina, bool vratane_deti);
  static platform::Color hex_color(const std::string& s);
  static int zaokruhli_na100(int i);
};

// Makes the developer switch of the on-screen log (_menu.ukaz_logicko) bindable from content.
void register_moje_actions();

}  // namespace mnau::game
