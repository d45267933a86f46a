#pragma once
// A cover over its cell's piece, which stays matchable. Neighbouring matches leave it alone: only
// a hit aimed at its own cell (a blast, a booster, destroying the piece under it) breaks it.
#include "game/board/covering_block.h"

namespace Kestrel {

class Chocolate : public CoveringBlock {
public:
    bool CanBeCrushedByNearSlot() override { return false; }

protected:
    std::string_view CrushSound() const override { return "ChocolateCrush"; }
};

}  // namespace Kestrel
