#pragma once
// A generator cell: while it is empty it brings a new piece every `delay` seconds, entering from
// just upstream of the cell.
#include <cstdint>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

class Slot;

class SlotGenerator : public Engine::Component {
public:
    static constexpr int queueMaxSize = 2;

    Engine::Ref<Slot> slot;
    int32_t generatorId = -1;  // level colour not to repeat, or -1
    float lastTime = -10;
    float delay = 0.15f;

    void Awake() override;
    void Update() override;
};

}  // namespace Kestrel
