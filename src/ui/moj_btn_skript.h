#pragma once
// Button feedback: a sound when the pointer comes over a button and when it is
// clicked, an optional tint and enlargement while the pointer is over it, and the hand
// cursor over controls that can be pressed. moj_btn_vlastnosti, placed beside it,
// carries the per-button settings.
#include "platform/engine/component.h"

namespace mnau::game {

class PlaySound;
class set_cursor;

class moj_btn_vlastnosti : public platform::Component {
  MNAU_COMPONENT(moj_btn_vlastnosti)
 public:
  bool zvuk_over = true;
  bool zvuk_click = true;
  bool zmen_farbu = false;
  platform::Color zmenena_farba{0, 0, 0, 0};
  bool zmen_scale = false;
  float zmenena_scale = 1.2f;

  static void describe(platform::FieldTable<moj_btn_vlastnosti>& t) {
    t.field("zvuk_over", &moj_btn_vlastnosti::zvuk_over)
        .field("zvuk_click", &moj_btn_vlastnosti::zvuk_click)
        .field("zmen_farbu", &moj_btn_vlastnosti::zmen_farbu)
        .field("zmenena_farba", &moj_btn_vlastnosti::zmenena_farba)
        .field("zmen_scale", &moj_btn_vlastnosti::zmen_scale)
        .field("zmenena_scale", &moj_btn_vlastnosti::zmenena_scale);
  }
};

class moj_btn_skript : public platform::Component {
  MNAU_COMPONENT(moj_btn_skript)
 public:
  bool zvuk_over = true;
  bool zvuk_click = true;
  bool zmen_farbu = false;
  bool zmen_scale = false;
  platform::Color povodna_farba{1, 1, 1, 1};
  platform::Vec2 povodna_scale{1, 1};
  platform::Color nova_farba{1, 1, 1, 1};
  float nova_scale = 0;
  platform::Ref<PlaySound> ps;
  platform::Ref<set_cursor> sc;

  static void describe(platform::FieldTable<moj_btn_skript>& t) {
    t.field("zvuk_over", &moj_btn_skript::zvuk_over).field("zvuk_click", &moj_btn_skript::zvuk_click);
  }

  void on_pointer_enter(const platform::PointerEvent&) override;
  void on_pointer_exit(const platform::PointerEvent&) override;
  void on_pointer_click(const platform::PointerEvent&) override;

 protected:
  void start() override;

 private:
  void vrat_vzhlad();
  bool da_sa_stlacit() const;
};

}  // namespace mnau::game
