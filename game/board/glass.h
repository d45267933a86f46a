#pragma once
// Glass under a cell's piece: one hit breaks it (and scores) whatever its level; while the player
// breaks none, glass grows onto free neighbouring cells.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/skeleton_animation.h"
#include "game/board/ibiscuit.h"

namespace Kestrel {

class Glass : public IBiscuit {
public:
    // The glass layers on the board, in the order they were made.
    static inline std::vector<Engine::Ref<Glass>> all;
    // Glass still to grow; what one growth step cannot place waits for the next.
    static inline int32_t seed = 0;
    // The session's turn counter at the last glass removal or growth.
    static inline int32_t lastJamCCrush = 0;

    bool destroying = false;
    Engine::Ref<Engine::SkeletonAnimation> anim;

    void BiscuitCrush() override;
    int GetLevels() override { return 1; }
    void SetSortingLayer(std::string layerName, int order) override;
    void Initialize() override;

    // Grows up to `seed` glass layers onto free cells beside the existing glass.
    static void Grow();

    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Routine Destruction();
};

}  // namespace Kestrel
