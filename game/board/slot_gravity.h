#pragma once
// Gravity of one cell: a resting piece drops into the cell below (in the cell's gravity
// direction) or slides diagonally into a cell no generator feeds. The shadow map, rebuilt when
// blockers change, says which cells generators feed by straight falling.
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "game/utils/side.h"

namespace Kestrel {

using Utils::Side;

class Slot;
class SlotGenerator;
class SlotTeleport;
class Chip;

class SlotGravity : public Engine::Component {
public:
    Engine::Ref<Slot> slot;
    // Whoever changes it wakes the cells around (Slot::WakeGravityAround): a sleeping cell's
    // gravity does not look at it again until woken.
    Side gravityDirection = Side::Bottom;
    // Where pieces fall into this cell from; a cell nothing falls into keeps Null.
    Side fallingDirection = Side::Null;
    bool shadow = false;  // no generator feeds this cell by falling

    static inline std::vector<Engine::Ref<SlotGenerator>> generator;
    static inline std::vector<Engine::Ref<SlotTeleport>> slotteleports;
    static inline std::vector<Engine::Ref<SlotGravity>> sgs;

    void Awake() override;
    void Update() override;

    // Hands the resting piece of this cell on: down if the cell below is free, else sideways.
    void GravityReaction();
    // Its Update sleeps while the cell is empty or every cell it could hand its piece to holds
    // one; a change of pieces next to it, or of the board's links, wakes it.
    void Wake() { SetUpdateSleeping(false); }
    static void WakeAll();

    static void InitReshading();
    static void Reshading();

private:
    // The slide directions for the current gravity: diagonal and beside, left (+1) and right (-1).
    struct SlideSides {
        Side diagonal, beside;
    };
    Side sidesFor_ = Side::Null;
    SlideSides left_{}, right_{};
    Slot* cell_ = nullptr;  // the Slot of this object, which lives exactly as long as this component

    const SlideSides& LeftSides();
    const SlideSides& RightSides();
    void Reaction(Slot* s, Chip* c);
    void Slide(Slot* s, Chip* c, const SlideSides& sides);
    bool NothingToHandOn();
};

}  // namespace Kestrel
