#pragma once
// A coin flying from where it was won to the coin counter, on a bent path, with the purchase
// sound when it lands.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

namespace Engine {
class Transform;
}

class CoinBubble : public Engine::Component {
public:
    static constexpr int maxCreation = 10;

    Engine::Ref<Engine::Transform> target;
    Engine::Vector2 start;  // canvas point it sets out from

    // Up to ten coins set out from `start` towards UIEffects' coin target; how many were made.
    static int Bubbling(Engine::Transform* start, int count);

    void Start() override;

private:
    Engine::Routine Fly();
};

}  // namespace Kestrel
