#pragma once
// Everything of the physics adapter in one include.
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/queries.h"
#include "platform/physics/rigid_body.h"
