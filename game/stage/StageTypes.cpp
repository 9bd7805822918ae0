// The stage's scenes name the engine's physics components; keep their types in every link.
#include "engine/physics/Physics2D.h"

namespace {
[[maybe_unused]] const bool kPhysicsTypes = (engine::Physics2D::RegisterTypes(), true);
}
