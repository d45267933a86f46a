#pragma once
// The daily spin: a wheel of eight prizes that speeds up, turns freely until the player presses
// stop, and then settles, overshooting or falling short first, on the prize decided at the
// press (a shuffle bag, so no prize repeats until every slot has been won). Once a day, from
// 09:00 on.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel::Engine {
class ClipAnimation;
class GameObject;
class Transform;
}  // namespace Kestrel::Engine

namespace Kestrel {

class SpinWheel : public Engine::Component {
public:
    static constexpr int slotCount = 8;
    static constexpr float slotAngle = 45;

    static inline SpinWheel* shown = nullptr;  // the wheel on screen, for its stop button

    Engine::Ref<Engine::Transform> wheel;            // eight slot children, slot i at i x 45 degrees
    Engine::Ref<Engine::ClipAnimation> cursor;       // the pointer, sampled by hand
    std::string cursorClipName = "SpinCursor";
    Engine::Ref<Engine::GameObject> stopButton;
    Engine::Ref<Engine::GameObject> nextSpinDaily;   // "come back later"
    Engine::Ref<Engine::GameObject> closeButton;     // hidden while the wheel turns
    float maxspeed = 45;  // degrees per second
    float accelate = 1;

    // Starts a spin when the daily spin is due; otherwise says when to come back.
    void Spin();
    // The stop button.
    void PressStop();
    bool Spinning() const { return running_ && !running_.done(); }
    // The wheel's angle in [0, 360).
    float WheelAngle() const;
    // Shows each slot's prize.
    void LayoutPrizes();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // {"type": "SpinWheel", "wheel": "Wheel", "cursor": "Pointer", "stopButton": "Stop",
    //  "nextSpinDaily": "ComeBack", "closeButton": "Close", "maxspeed": 540, "accelate": 6,
    //  "radius": 180, "cursorClipName": "SpinCursor"}: the eight slots are made under the wheel.
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    Engine::RoutineHandle running_;
    bool stopPressed_ = false;
    void SetAngle(float degrees);
    Engine::Routine Turn();
    Engine::Routine PlayStopButton(bool show);
};

}  // namespace Kestrel
