#pragma once
// Base of every blocker: an object that occupies a cell and changes what the cell can do. The
// board creates blockers from a cell's block type, routes hits to them and asks them whether the
// cell may hold a piece; the kinds decide the rest.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

class Slot;

class IBlock : public Engine::Component {
public:
    Engine::Ref<Slot> slot;
    int32_t level = 0;  // hits above the last one

    // Takes one hit; `force` overrides the once-per-event rule.
    virtual void BlockCrush(bool force) = 0;
    // Whether a match in a straight neighbour cell hits it.
    virtual bool CanBeCrushedByNearSlot() = 0;
    // Called once by whoever created the blocker, after `slot` and `level` are set.
    virtual void Initialize() = 0;
    // Whether the cell may hold a piece under or inside the blocker.
    virtual bool CanItContainChip() = 0;
    // Whether the blocker can disappear at all.
    virtual bool CanRemoveBy() = 0;
    virtual int GetLevels() = 0;
    virtual void SetSortingLayer(std::string layerName, int order) = 0;

    // Questions the pieces ask about the blocker of their cell. A piece held inside the blocker
    // (a bag) never matches; an unlit candle next to a piece raises the value of destroying it.
    virtual bool KeepsChipFromMatching() const { return false; }
    virtual bool IsUnlitCandle() const { return false; }
};

}  // namespace Kestrel
