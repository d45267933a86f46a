#pragma once
// The jittering bolt a colour strike draws from its source to each struck piece. It follows both
// ends while they exist and fades out as soon as either is gone.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/rendering.h"
#include "engine/routine.h"
#include "engine/transform.h"

namespace Kestrel {

class Lightning : public Engine::Component {
public:
    static constexpr const char* fadeOutClip = "LightningFadeOut";

    Engine::Ref<Engine::Transform> start;
    Engine::Ref<Engine::Transform> end;
    int32_t bend = 2;  // jitter points between the ends
    std::vector<Engine::Vector3> bendPoint;
    Engine::Color color = Engine::Color::white();
    std::string sortingLayer = "Effects";
    int32_t sortingOrder = 0;
    Engine::Ref<Engine::LineRenderer> line;
    float distance = 0;
    float lastTime = -100;
    float frequency = 20;  // jitter refreshes per second
    bool destroing = false;
    Engine::Vector3 a;
    Engine::Vector3 b;

    // A new bolt from the "Lightning" template between `start` and `end`; none without it.
    static Lightning* CreateLightning(int32_t bend, Engine::Transform* start, Engine::Transform* end, Engine::Color color);
    // Starts the fade-out (once).
    void Remove();

    void Start() override;
    void Update() override;

private:
    bool started_ = false;
    Engine::Routine FadeOut();
    void Jitter();
    void Draw(float alpha);
};

}  // namespace Kestrel
