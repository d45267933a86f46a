#pragma once
// The orthographic board camera: sized and placed so that a 9 x 9 board fills the field area,
// slid in when play starts and out when the level is won, and refitted when the screen changes.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

namespace Engine {
class Camera;
}

class GameCamera : public Engine::Component {
public:
    static inline GameCamera* main = nullptr;
    static inline Engine::Ref<Engine::Camera> cam;

    bool playing = false;  // the board is shown
    int base_field_width = 9;
    int base_field_height = 9;

    // Orthographic half-height that fits the base board into the field area.
    float GetTargetSize() const;
    Engine::Vector3 GetTargetPosition() const;
    // Where the camera waits while the board is hidden.
    static constexpr Engine::Vector3 hiddenPosition{0, 10, -10};

    void OnScreenResize();
    Engine::RoutineHandle ShowField();
    Engine::RoutineHandle HideField();
    Engine::Routine ShowFieldRoutine();
    Engine::Routine HideFieldRoutine();

    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Routine Resizing();
    Engine::Routine Slide(Engine::Vector3 from, Engine::Vector3 to);
};

}  // namespace Kestrel
