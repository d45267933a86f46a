#pragma once
// A cloud drifting over the map: it turns on a circle as the map scrolls and as time passes.
#include "engine/component.h"

namespace Kestrel {

class Cloud : public Engine::Component {
public:
    float angle = 0;  // degrees
    float force = 5;
    float radius = 4.77f;

    // Turns by a vertical world movement (negative as time passes) and places the cloud.
    void Turn(float deltaY);

    void Update() override;
};

}  // namespace Kestrel
