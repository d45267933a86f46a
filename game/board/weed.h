#pragma once
// A weed: one hit removes it; while the player removes none, new weeds grow over the plain pieces
// next to the existing ones.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/skeleton_animation.h"
#include "game/board/iblock.h"

namespace Kestrel {

class Weed : public IBlock {
public:
    // The weeds on the board, in the order they were made.
    static inline std::vector<Engine::Ref<Weed>> all;
    // Weeds still to grow; what one growth step cannot place waits for the next.
    static inline int32_t seed = 0;
    // The session's turn counter at the last weed removal or growth.
    static inline int32_t lastWeedCrush = 0;

    int32_t eventCountBorn = 0;
    bool destroying = false;
    Engine::Ref<Engine::SkeletonAnimation> anim;

    void BlockCrush(bool force) override;
    bool CanBeCrushedByNearSlot() override { return true; }
    void Initialize() override;
    bool CanItContainChip() override { return false; }
    bool CanRemoveBy() override { return true; }
    int GetLevels() override { return 1; }
    void SetSortingLayer(std::string layerName, int order) override;

    // Grows up to `seed` weeds over plain pieces beside the existing weeds.
    static void Grow();

    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Routine Death();
};

}  // namespace Kestrel
