#pragma once
// macka_controller: the cat's brain, on the root of the placed cat "macka1". On its
// first frame it finds its parts, prepares the level's food and holds the level's
// movable objects still; odisti_macku() lets everything go. Every physics step it
// holds, measures, meows, rights itself, eats and watches the screen edges; trigger
// contacts drive the line-contact count (adhesion) and the deadly objects.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/node.h"

namespace mnau::platform {
class Collider2D;
class RigidBody2D;
class SoftBody;
}  // namespace mnau::platform

namespace mnau::game {

class PlaySound;
class Sticky;
class well_done_skript;

// The cat's game-wide state; a fresh start is a default-constructed copy.
struct CatState {
  // The cat has been released (by the end of the first stroke).
  bool macka_odistena = false;

  bool operator==(const CatState&) const = default;
};

class macka_controller : public platform::Component {
  MNAU_COMPONENT(macka_controller)
 public:
  static inline CatState state;
  static inline bool& macka_odistena = state.macka_odistena;

  // Speeds below which the cat counts as still, for righting and for meowing.
  static constexpr float kPomalyVyrovnanie = 2;
  static constexpr float kPomalyMnau = 1;
  // How close the mouth must come to a food item, and the screen margins.
  static constexpr float kDosahJedla = 1.5f;
  static constexpr float kOkrajMacka = 2.5f;
  static constexpr float kOkrajJedlo = 1.5f;

  float rychlost = 0;
  float trvanie_malej_rychlosti = 0;
  float trvanie_malej_rychlosti_mnau = 0;
  platform::Ref<platform::Node> kruh;
  std::vector<platform::Ref<platform::Node>> jedla;
  platform::Ref<platform::Node> huba;
  int pocet_jedlo_zozrate = 0;
  int celkovy_pocet_jedal = 1;
  bool vyrovnavanie_zapnute = false;
  platform::Ref<game::well_done_skript> well_done_skript;
  platform::Ref<PlaySound> ps;
  bool zafixuj_na_zaciatku = false;
  bool jedlo_simulated = false;
  bool jedlo_simulated2 = false;
  bool jedlo_simulated3 = false;
  int pocet_dotykov_ciara = 0;
  platform::Ref<platform::Node> huba_zranie;
  platform::Ref<platform::Node> ruzove;

  // Release: the cat, "kruh", the hanging food, the other soft bodies and the held
  // "zastav" objects start to move.
  void odisti_macku();
  // One step of self-righting.
  void vyrovnavaj();
  // Loses the level when the cat or a food item has left the screen.
  void cekuj_mimo();
  // Eats the first food item within reach of the mouth (at most one per step).
  void cekuj_jedlo();
  // Meows after a while of sitting still and upright.
  void cekuj_mnau();
  // Adhesion on exactly while no drawn line overlaps the cat.
  void vyhodnot_dotyk_ciara(platform::Collider2D& collider);
  // Crossed eyes of a dead cat.
  void krizikove_oci();

  // The cat's tilt in degrees, -180..180 (0: upright, positive counter-clockwise).
  float naklon() const;
  // Folds an angle read from the node (any number of turns) into -180..180.
  static float zloz_uhol(float stupne);
  // The righting torque for a tilt: -0.1 per degree, at most 4 either way.
  static float vyrovnavaci_moment(float naklon);

  void on_trigger_enter(platform::Collider2D& other) override;
  void on_trigger_exit(platform::Collider2D& other) override;

 protected:
  void start() override;
  void fixed_update() override;

 private:
  void nastav_jedlo(int k);
  void zjedz(platform::Node& f);
  void test_nebezpecenstva(platform::Collider2D& c);
  platform::SoftBody* telo() const;
  platform::RigidBody2D* telo_rb() const;
  platform::RigidBody2D* kruh_rb() const;
  Sticky* lepidlo() const;
};

// Back to a fresh start's cat state (the app's reset_game_state calls it).
void reset_cat_state();

}  // namespace mnau::game
