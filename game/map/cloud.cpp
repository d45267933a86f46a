/*
 * Places the cloud on a circle in its local y-z plane; Update turns it back by force degrees a
 * second, 5 by default.
 */
#include "game/map/cloud.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/time.h"

namespace Kestrel {

void Cloud::Turn(float deltaY) {
    angle += deltaY * force;
    const float rad = angle * 3.14159265f / 180.f;
    Engine::Transform* t = transform;
    t->localPosition = {t->localPosition.x, radius * std::cos(rad), radius * std::sin(rad)};
}

void Cloud::Update() { Turn(-Engine::Time::smoothDeltaTime); }

}  // namespace Kestrel
