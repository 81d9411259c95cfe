/*
 * Picks a picture and a scenery from the current level's number, shows just those two children and
 * keeps their container over the main camera's view. start() makes the choice once and publishes
 * its darkness in the shared state; late_update() repeats only the fitting.
 */
#include "ui/pozadie_skript.h"

#include <algorithm>

#include "core/menu.h"
#include "core/scene_lookup.h"
#include "platform/engine/require.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/render/camera.h"

namespace mnau::game {

using namespace platform;

namespace {
constexpr int kPictures = 4;
constexpr int kSceneries = 13;

bool dark_scenery(int b) { return b == 2 || b == 5 || b == 6 || b == 9 || b == 10; }
}  // namespace

pozadie_skript::volba pozadie_skript::pre_levelku(int L) {
  const int q = (L - 1) / 5;  // truncates toward zero: the menu gets 0
  // Level 23 gives q = 4, so picture 1 and scenery 5, a dark one. As 4 and 13 share no factor, a
  // pair returns only after 52 groups, or 260 levels.
  volba v{q % kPictures + 1, q % kSceneries + 1, false};
  // By the formula these three would get scenery 4. The override has to stand before tmava is
  // worked out, which then comes out dark.
  if (L == 341 || L == 342 || L == 343) v.sceneria = 2;
  if (L == 0) v = {1, 1, false};
  v.tmava = dark_scenery(v.sceneria);
  return v;
}

void pozadie_skript::start() {
  const volba v = pre_levelku(_menu::hrana_levelka);
  cierna_farba = v.tmava;
  // Everything is hidden first, so whatever the scene left switched on cannot show beside the
  // chosen pair.
  for (Node* child : node().children()) child->set_active(false);
  const std::string picture = "pozadie" + zero_padded(v.obrazok, 2);
  const std::string scenery = "pozo" + zero_padded(v.sceneria, 3);
  for (const std::string& name : {picture, scenery}) {
    require_child(node(), name, "missing backdrop").set_active(true);
  }
  // Fits the backdrop at once instead of waiting for the first regular late update.
  late_update();
}

void pozadie_skript::late_update() {
  Camera* cam = Camera::main();
  if (!cam || velkost.x <= 0 || velkost.y <= 0) return;
  // Half sizes, hence the doubling below. A view of 20 by 12 over 24 by 10 needs 0.83 and 1.2; the
  // larger one leaves no gap.
  const Vec2 half = cam->half_extents();
  const Vec3 at = cam->node().position();
  // Cover the whole view, whatever its shape, centred on the camera.
  const float s = std::max(2 * half.x / velkost.x, 2 * half.y / velkost.y);
  // Written only when the view moved: an unchanged frame stays undrawn.
  const Vec3 here = node().position();
  // The container keeps its own z, so following the camera does not change its depth.
  if (here.x != at.x || here.y != at.y) node().set_position(Vec3{at.x, at.y, here.z});
  if (node().local_scale().x != s || node().local_scale().y != s) node().set_local_scale({s, s, 1});
}

}  // namespace mnau::game
