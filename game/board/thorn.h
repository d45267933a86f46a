#pragma once
// A thorn: never hurt, holds no piece, and every few turns jumps onto a random plain piece,
// swallowing it and the plain pieces around its landing cell.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/skeleton_animation.h"
#include "game/board/iblock.h"

namespace Kestrel {

class Thorn : public IBlock {
public:
    // The thorns on the board, in the order they were made.
    static inline std::vector<Engine::Ref<Thorn>> all;
    // Turns counted since the thorns last moved (kept by the session's thorn routine).
    static inline int32_t lastSwapEvent = 0;
    // The thorns move once this many turns have been counted.
    static constexpr int32_t punchCountTime = 3;

    int32_t eventCountBorn = 0;
    bool destroying = false;
    Engine::Ref<Engine::SkeletonAnimation> anim;
    Engine::Ref<Slot> target;  // the cell it jumps to

    void BlockCrush(bool /*force*/) override {}
    bool CanBeCrushedByNearSlot() override { return false; }
    void Initialize() override;
    bool CanItContainChip() override { return false; }
    bool CanRemoveBy() override { return false; }
    int GetLevels() override { return 1; }
    void SetSortingLayer(std::string layerName, int order) override;

    // Gives every thorn, in list order, a different free cell holding a plain piece and starts
    // its jump; a thorn that finds none stays. Then the shadow map is rebuilt.
    static void Moving();
    // Starts the jump towards `target`.
    void Punch();

    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Routine Jump();
};

}  // namespace Kestrel
