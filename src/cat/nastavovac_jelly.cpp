/*
 * Copies four tuning values into each point mass and spring of a soft body once it is built; every
 * record is read, changed and written back whole, so its other values stay as they were.
 */
#include "cat/nastavovac_jelly.h"

#include "platform/engine/node.h"
#include "platform/softbody/soft_body.h"

namespace mnau::game {

using namespace platform;

void nastavovac_jelly::nastav() {
  auto* sb = node().get_component<SoftBody>();
  if (!sb || !sb->built()) return;
  for (int i = 0; i < sb->point_count_built(); ++i) {
    PointMass p = sb->point_mass_at(i);
    p.mass = mass;
    p.shape_matching_multiplier = multiplier;
    sb->set_point_mass(i, p);
  }
  for (int i = 0; i < sb->spring_count(); ++i) {
    SoftBodySpring s = sb->spring(i);
    s.stiffness = stiffness;
    s.damping = damping;
    sb->set_spring(i, s);
  }
}

}  // namespace mnau::game
