#pragma once
// Per-level settings, carried by every level's start marker "macka_poloha".
#include "platform/engine/component.h"
#include "platform/engine/node.h"

namespace mnau::game {

class uroven_hodnoty : public platform::Component {
  MNAU_COMPONENT(uroven_hodnoty)
 public:
  float mnozstvo_atramentu = 100;
  float minute1 = 20;
  float minute2 = 40;
  float minute3 = 60;
  bool zafixuj_y = false;
  bool jedlo_simulated = false;
  bool jedlo_simulated2 = false;
  bool jedlo_simulated3 = false;
  bool auto_hint = false;

  static void describe(platform::FieldTable<uroven_hodnoty>& t) {
    t.field("mnozstvo_atramentu", &uroven_hodnoty::mnozstvo_atramentu)
        .field("minute1", &uroven_hodnoty::minute1)
        .field("minute2", &uroven_hodnoty::minute2)
        .field("minute3", &uroven_hodnoty::minute3)
        .field("zafixuj_y", &uroven_hodnoty::zafixuj_y)
        .field("jedlo_simulated", &uroven_hodnoty::jedlo_simulated)
        .field("jedlo_simulated2", &uroven_hodnoty::jedlo_simulated2)
        .field("jedlo_simulated3", &uroven_hodnoty::jedlo_simulated3)
        .field("auto_hint", &uroven_hodnoty::auto_hint);
  }
};

// The settings of a level object: the uroven_hodnoty on its start marker "macka_poloha".
// A level without the marker or the settings is a content error naming the level's file.
uroven_hodnoty& hodnoty_urovne(const platform::Node& level);

}  // namespace mnau::game
