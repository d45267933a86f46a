#pragma once
// A teleport leaving from a cell: a piece resting in the cell is moved to the target cell when
// the target is free.
#include "engine/component.h"
#include "engine/object.h"
#include "game/utils/int2.h"

namespace Kestrel {

class Slot;

class SlotTeleport : public Engine::Component {
public:
    Engine::Ref<Slot> target;
    Engine::Ref<Slot> slot;
    Utils::int2 target_postion = Utils::int2::Null;
    float lastTime = -10;
    float delay = 0.15f;

    // Finds the target cell; a teleport into no cell removes itself.
    void Initialize();

    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace Kestrel
