#pragma once
// DrawLine: turns the primary pointer into strokes. Charges one unit of ink per line
// vertex, keeps the ink bar, its cookie markers and the star flags in step with the ink
// left, and builds each stroke's line object from the selected style's template: a
// path-line strip with a rigid body that joins the simulation when the stroke ends.
#include <array>
#include <vector>

#include "core/level_numbers.h"
#include "drawing/ink_table.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/node.h"

namespace mnau::platform {
class Camera;
class Image;
class PathLine;
}  // namespace mnau::platform

namespace mnau::game {

// The running level's game-wide ink state; a fresh start is a default-constructed copy.
struct InkState {
  float mnozstvo_atramentu = 0;
  float fill_amount = 1;

  bool operator==(const InkState&) const = default;
};

class DrawLine : public platform::Component {
  MNAU_COMPONENT(DrawLine)
 public:
  // --- game-wide ink state of the running level ---
  static inline InkState state;
  static inline float& mnozstvo_atramentu = state.mnozstvo_atramentu;
  static inline float& fill_amount = state.fill_amount;
  // Per-level remaining-ink percentage the budget comes from, read from the running
  // assets' table (kInkTableFile); element i is level i + 1.
  static InkTable zostatok_atramentu_test();

  // --- per level play ---
  platform::Ref<platform::Camera> m_Camera;
  std::vector<platform::Vec3> m_Points;
  platform::Ref<platform::PathLine> ciara;
  bool zaciatok_vymazany = false;
  platform::Vec3 mousePosition_zaloha{};
  platform::Ref<platform::Node> kapsla;
  platform::Ref<platform::Node> zaciatok;
  platform::Ref<platform::Node> zaciatok_obrys;
  platform::Ref<platform::Node> koniec;
  bool zaciatok_v_dotyku = false;
  float mnozstvo_atramentu_zac = 0;
  float minute1 = 20, minute2 = 40, minute3 = 60;
  platform::Ref<platform::Image> maska;
  float fill_amount_zaloha = 1;
  platform::Ref<platform::Node> cookie01, cookie02, cookie03;
  platform::Ref<platform::Node> podbar_cerveny;
  platform::Ref<platform::Node> pero;
  platform::Vec2 dotykovka{};
  platform::Vec2 priesecnik{};

  // The pointer as one frame sees it, in world units.
  struct Pointer {
    bool went_down = false;
    bool is_down = false;
    bool went_up = false;
    platform::Vec2 p{};
    bool over_ui = false;  // over an interface element: no stroke starts here
  };

  // Ink budget of level L (1..600), in single precision as the ink rules need it; a level
  // out of range is std::out_of_range.
  static float rozpocet_atramentu(int level);

  // --- ink and bar ---
  void uber_atrament();
  void nakresli_cookies();
  void nastav_pero();
  void zapni_pero(bool pravda);
  // A collider that is not a hazard on the segment bod1 -> bod2, or within 0.15 of bod1.
  bool dotyk_ray(platform::Vec2 bod1, platform::Vec2 bod2) const;

  // One frame of input handling; update() feeds it from the engine's pointer.
  void krok(const Pointer& in);

  // --- the line being drawn (p: the pointer's world position this frame) ---
  void Reset(platform::Vec2 p);
  void pridaj_bod(platform::Vec2 p);
  void nasleduj(platform::Vec2 p);
  void aktualizuj_zaciatok();
  void dokonci_ciaru(platform::Vec2 p);
  void nakresli_kapslu(bool zaciatok_kreslenia, platform::Vec2 p);

  // A stroke has begun and has not been finished.
  bool kreslim() const { return kreslim_; }

  // Signed angle in degrees from vector1 to vector2.
  static float AngleBetween(platform::Vec2 vector1, platform::Vec2 vector2);
  // (v.y, -v.x) of length 1.
  static platform::Vec2 PerpendicularClockwise(platform::Vec2 v);
  // (-v.y, v.x), length kept.
  static platform::Vec2 PerpendicularCounterClockwise(platform::Vec2 v);

  // The component of the running game scene, or nullptr.
  static DrawLine* find();

 protected:
  void start() override;
  void update() override;

 private:
  void stratit_cookie(platform::Node* cookie);
  void ukaz_sprity_zaciatku(bool on);
  void odisti_macku();

  bool kreslim_ = false;
  bool restart_upozornenie_ = false;
};

// Back to a fresh start's ink state (the app's reset_game_state calls it).
void reset_drawing_state();

}  // namespace mnau::game
