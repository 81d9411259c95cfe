#pragma once
// Conversions between the engine's and Box2D's vectors, shared by the soft-body
// sources. Private to this module: the public header keeps Box2D out.
#include <box2d/box2d.h>

#include "platform/engine/math.h"

namespace mnau::platform::softbody_detail {

inline b2Vec2 to_b2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 from_b2(const b2Vec2& v) { return {v.x, v.y}; }

}  // namespace mnau::platform::softbody_detail
