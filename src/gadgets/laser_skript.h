#pragma once
// laser_skript: a deadly beam (a path-line mesh with a trigger). A food item that
// touches it loses the level: the item is zapped upwards and burnt dark, and the beam
// bends to it for a moment. The cat's own reaction to the beam is the cat's business.
// Optional children: "ziara" (a wider, faint path line), the beam's glow, which follows
// every change of the beam and pulses; "zaciatok" and "koniec", the emitters, placed on
// the beam's ends when the laser starts.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace mnau::platform {
class PathLine;
}

namespace mnau::game {

class PlaySound;

class laser_skript : public platform::Component {
  MNAU_COMPONENT(laser_skript)
 public:
  platform::Ref<PlaySound> ps;

  static constexpr float kCasOhybu = 0.4f;
  static constexpr float kCasSpalenia = 0.2f;
  static inline const platform::Color kSpalena{0x27 / 255.0f, 0x27 / 255.0f, 0x27 / 255.0f, 1};

  void on_trigger_enter(platform::Collider2D& other) override;

 protected:
  void start() override;
  void late_update() override;

 private:
  void osad_ziarice();
  void ohni_luc(platform::Vec2 svet);
  void spal(platform::Node& jedlo);

  platform::Ref<platform::PathLine> luc_, ziara_;
  uint64_t videna_verzia_ = 0;
};

}  // namespace mnau::game
