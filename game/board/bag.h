#pragma once
// A sack holding its cell's piece: the piece never matches while inside; a match next to the
// sack, or a hit on its cell, opens it and lets the piece fall on.
#include "game/board/covering_block.h"

namespace Kestrel {

class Bag : public CoveringBlock {
public:
    bool CanBeCrushedByNearSlot() override { return true; }
    bool KeepsChipFromMatching() const override { return true; }

protected:
    std::string_view CrushSound() const override { return "BagCrush"; }
};

}  // namespace Kestrel
