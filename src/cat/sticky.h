#pragma once
// Sticky: glues a soft body to whatever it touches. Every new contact of one of its
// point masses (and, if asked, of one of its edges) becomes a breakable joint between
// the two objects, unless a living joint already holds that same contact. Switched
// off, it makes no new joints; the ones it made stay until the soft-body kit breaks
// them.
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/softbody/soft_body.h"

namespace mnau::game {

class Sticky : public platform::Component {
  MNAU_COMPONENT(Sticky)
 public:
  float breakVelocity = 5;
  bool stickAtPoints = true;
  bool stickAtEdges = false;
  platform::Ref<platform::SoftBody> body;
  std::vector<std::shared_ptr<platform::SoftBodyJoint>> joints;

  static void describe(platform::FieldTable<Sticky>& t) {
    t.field("breakVelocity", &Sticky::breakVelocity)
        .field("stickAtPoints", &Sticky::stickAtPoints)
        .field("stickAtEdges", &Sticky::stickAtEdges);
  }

  void on_collision(const platform::SoftBodyCollision& collision) override;

  // A living joint of this component already holds the contact.
  bool holds(const platform::SoftBodyContact& contact);

 protected:
  void start() override;

 private:
  bool joint_holds(const platform::SoftBodyJoint& joint, const platform::SoftBodyContact& contact) const;
};

}  // namespace mnau::game
