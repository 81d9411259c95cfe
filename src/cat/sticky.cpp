/*
 * Turns the contacts of one soft body into breakable joints. on_collision() filters the reported
 * contacts, asks holds() whether a stored joint already covers each one, and otherwise anchors
 * both sides and adds a joint. The joints list is what holds() searches, and dead entries are
 * dropped during that search.
 */
#include "cat/sticky.h"

#include "platform/engine/node.h"

namespace mnau::game {

using namespace platform;

void Sticky::start() { body = node().get_component<SoftBody>(); }

// The two objects may match in either order, because the joint's ends can be stored the other way
// round from the contact's.
bool Sticky::joint_holds(const SoftBodyJoint& j, const SoftBodyContact& c) const {
  Node* oa = c.object_a.get();
  Node* ob = c.object_b.get();
  Node* ja = j.a().object.get();
  Node* jb = j.b().object.get();
  if (!((oa == ja || oa == jb) && (ob == ja || ob == jb))) return false;
  SoftBody* ba = c.body_a.get();
  SoftBody* bb = c.body_b.get();
  SoftBody* jba = j.a().body.get();
  SoftBody* jbb = j.b().body.get();
  // Between the same two objects, a joint holds this contact only when it sits on the
  // same point mass (and edge): another point of the ring touching gets its own.
  if (ba && stickAtPoints && jba == ba && !j.a().anchored_at(c.point_a)) return false;
  if (ba && stickAtEdges && jbb && jbb == ba && !j.b().anchored_at(c.point_a)) return false;
  if (bb && stickAtEdges && jba == bb &&
      (!j.a().anchored_at_edge(c.edge_b0, c.edge_b1) || (jbb && !j.b().anchored_at(c.point_a))))
    return false;
  if (bb && stickAtPoints && jbb == bb &&
      (!j.b().anchored_at_edge(c.edge_b0, c.edge_b1) || (jba && !j.a().anchored_at(c.point_a))))
    return false;
  return true;
}

// Walks from the newest joint down, so erasing a dead one only shifts entries already checked. The
// walk ends at the first match; dead joints before it stay until a later call.
bool Sticky::holds(const SoftBodyContact& contact) {
  for (size_t i = joints.size(); i-- > 0;) {
    if (!joints[i] || joints[i]->destroyed()) {
      joints.erase(joints.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (joint_holds(*joints[i], contact)) return true;
  }
  return false;
}

void Sticky::on_collision(const SoftBodyCollision& collision) {
  if (!stickAtPoints && !stickAtEdges) return;
  if (!enabled()) return;
  SoftBody* me = body.get();
  if (!me || collision.body.get() != me) return;
  for (const SoftBodyContact& c : collision.contacts) {
    bool ours = (stickAtPoints && c.body_a.get() == me) || (stickAtEdges && c.body_b.get() == me);
    if (!ours || holds(c)) continue;
    Node* oa = c.object_a.get();
    Node* ob = c.object_b.get();
    if (!oa || !ob) continue;
    if ((!stickAtPoints && oa == &node()) || (!stickAtEdges && ob == &node())) continue;
    // A side with a soft body is anchored to its point mass or edge, a side without one to the
    // contact point in that object's local space.
    SoftBodyAnchor a = c.body_a ? SoftBodyAnchor::at_point(*c.body_a, c.point_a)
                                : SoftBodyAnchor::at_local_point(*oa, oa->inverse_transform_point(c.point));
    SoftBodyAnchor b = c.body_b ? SoftBodyAnchor::at_edge(*c.body_b, c.edge_b0, c.edge_b1)
                                : SoftBodyAnchor::at_local_point(*ob, ob->inverse_transform_point(c.point));
    std::shared_ptr<SoftBodyJoint> joint = me->add_joint(a, b, breakVelocity);
    joint->set_breakable(true, breakVelocity);
    if (!joint->destroyed()) joints.push_back(std::move(joint));
  }
}

}  // namespace mnau::game
