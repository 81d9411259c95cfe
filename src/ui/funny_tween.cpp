/*
 * Starts one endless or long-running animation on its node, chosen by typ_animacie when the
 * component starts; an unlisted type, 0 included, leaves the node still. Types 1, 4 and 5 share
 * vlnka, and only these three read rychlost.
 */
#include "ui/funny_tween.h"

#include <cmath>

#include "platform/engine/node.h"
#include "platform/tween/tween.h"

namespace mnau::game {

using namespace platform;

namespace {

// Horizontal scale to x·s, vertical likewise after a delay, both there and back for ever.
void vlnka(Node& n, float s, float faktor, float trvanie, float oneskorenie_y) {
  tween::scale_x(n, faktor * s, trvanie).ease(Ease::sine_in).ping_pong();
  // The delay keeps the vertical swing behind the horizontal one, so the element wobbles instead
  // of growing evenly.
  tween::scale_y(n, faktor * s, trvanie).ease(Ease::sine_in).ping_pong().delay(oneskorenie_y);
}

}  // namespace

void funny_tween::start() {
  Node& n = node();
  // The horizontal scale serves as the base for the other axes too.
  const float s = n.local_scale().x;
  pociatocna_scale = s;
  switch (typ_animacie) {
    // With the default rychlost of 0.75, each swing takes 0.75 and the vertical one starts 0.375
    // later.
    case 1: vlnka(n, s, 1.2f, rychlost, rychlost * 0.5f); break;
    case 2: tween::scale(n, {1.07f * s, 1.07f * s, 1.07f * s}, 4).ease(Ease::sine_in).ping_pong(); break;
    case 3: {
      Ref<Node> ref = &n;
      // The callback holds a Ref and checks it, as it may fire once the node is gone.
      tween::every(2, [ref, s] {
        if (!ref) return;
        tween::scale_x(*ref, 1.2f * s, 0.4f).ease(Ease::sine_in).ping_pong(2);
        tween::scale_y(*ref, 1.2f * s, 0.4f).ease(Ease::sine_in).ping_pong(2).delay(0.2f);
      }).owner(n);
      break;
    }
    // The swing time is fixed here and rychlost sets only the vertical lag: 0.75 gives 0.1875.
    case 4: vlnka(n, s, 1.35f, 0.5f, rychlost * 0.25f); break;
    case 5: vlnka(n, s, 1.15f, 0.5f, rychlost * 0.25f); break;
    case 6: {
      const Vec3 p = n.local_position();
      Ref<Node> ref = &n;
      // v is an angle in radians: 200 in all makes about 32 turns of radius 0.4 around the
      // starting position, with z kept.
      tween::value(0, 200, 100, [ref, p](float v) {
        if (ref) ref->set_local_position({p.x + 0.4f * std::cos(v), p.y + 0.4f * std::sin(v), p.z});
      }).owner(n);
      break;
    }
    default: break;
  }
}

}  // namespace mnau::game
