#pragma once
// kmitanie_skript: the moving part of a gadget's picture - it shifts its object by
// `posun` (local units) over `trvanie` seconds, either there and back (a water surface)
// or over and over in one direction (a pusher's arrows flowing; spaced by `posun`, a
// row of them reads as an endless stream).
#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/engine/math.h"

namespace mnau::game {

class kmitanie_skript : public platform::Component {
  MNAU_COMPONENT(kmitanie_skript)
 public:
  platform::Vec2 posun{0.5f, 0};
  float trvanie = 1;
  bool slucka = false;

  static void describe(platform::FieldTable<kmitanie_skript>& t) {
    t.field("posun", &kmitanie_skript::posun)
        .field("trvanie", &kmitanie_skript::trvanie)
        .field("slucka", &kmitanie_skript::slucka);
  }

  // Share of the shift at phase t (cycles since the start): a saw for a loop, a
  // triangle for there and back.
  static float podiel(double t, bool slucka);

 protected:
  void start() override;
  void update() override;

 private:
  platform::Vec3 zaklad_{};
  double faza_ = 0;
};

}  // namespace mnau::game
