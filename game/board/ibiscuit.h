#pragma once
// Base of the layer that lies under a cell's piece (jelly or glass). The board creates it for the
// goals that use it and routes hits to it when the cell has no blocker.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

class Slot;

class IBiscuit : public Engine::Component {
public:
    Engine::Ref<Slot> slot;  // set for glass; jelly does not use it
    int32_t level = 1;       // thickness

    // Takes one hit.
    virtual void BiscuitCrush() = 0;
    virtual int GetLevels() = 0;
    virtual void SetSortingLayer(std::string layerName, int order) = 0;
    virtual void Initialize() = 0;
};

}  // namespace Kestrel
