#pragma once
// wobble_zvuk: a soft body that runs into something fast wobbles audibly - one of three
// wobble sounds at a random pitch - but not again until it has been free of contacts
// for a while.
#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/engine/math.h"

namespace mnau::platform {
class AudioSource;
}

namespace mnau::game {

class PlaySound;

class wobble_zvuk : public platform::Component {
  MNAU_COMPONENT(wobble_zvuk)
 public:
  platform::Ref<PlaySound> ps;
  platform::Vec2 velocity{};
  platform::Ref<platform::AudioSource> wobble1, wobble2, wobble3;
  float min_rychlost = 6;
  float min_medzicas = 3;
  float cas_posledneho_zvuku = -10;

  static void describe(platform::FieldTable<wobble_zvuk>& t) {
    t.field("min_rychlost", &wobble_zvuk::min_rychlost)
        .field("min_medzicas", &wobble_zvuk::min_medzicas)
        .field("cas_posledneho_zvuku", &wobble_zvuk::cas_posledneho_zvuku);
  }

  void zahraj_wobble();
  void on_trigger_enter(platform::Collider2D& other) override;

 protected:
  void start() override;
};

}  // namespace mnau::game
