#pragma once
// Board input: turns presses and drags on the board into swap requests and keeps the selection
// marker on the selected cell. Two gestures swap: dragging a chip towards a neighbour, or
// selecting a chip and then pressing a neighbouring one. Input is read only while the session
// accepts moves.
#include <functional>
#include <string_view>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics2d.h"
#include "game/utils/side.h"

namespace Kestrel {

namespace Engine {
class Camera;
}
class Chip;
class GameCursor;
class Slot;

class ControlAssistant : public Engine::Component {
public:
    static inline ControlAssistant* main = nullptr;
    // What a recognised swap gesture calls. Boosters replace it while they run and put the
    // default (SessionAssistant::SwapChip) back afterwards.
    static inline std::function<void(Chip*, Utils::Side)> swap = [](Chip*, Utils::Side) {};

    Engine::RaycastHit2D hit;
    Engine::Ref<Engine::Camera> controlCamera;  // none: the main camera
    Engine::Ref<Slot> pressedSlot;
    Engine::Vector2 pressPoint;
    bool isMobilePlatform = false;
    Engine::Ref<GameCursor> gameCursor;
    int layermask = 0;
    bool bMouseDown = false;

    // Only cells on this physics layer can be picked ("Slot", or "Tutorial" under a tutorial).
    void SetLayerMask(std::string_view layername);
    void InitCursor();
    // The cell under the first touch (phones) or the mouse pointer, on any layer.
    Slot* GetSlotFromTouch();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void InputStep();
    void EnsureCursor();
    Engine::Camera* Camera() const;
};

}  // namespace Kestrel
