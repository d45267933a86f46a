#pragma once
// The layered wall: holds no piece and takes `level` + 1 hits. Every hit but the last peels one
// layer off (and scores); the last removes it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/rendering.h"
#include "engine/routine.h"
#include "engine/skeleton_animation.h"
#include "game/board/iblock.h"

namespace Kestrel {

class Block : public IBlock {
public:
    // One skeleton per level, set with the template; only the current level's is drawn.
    std::vector<Engine::Ref<Engine::SkeletonAnimation>> skeletons;
    Engine::Ref<Engine::SkeletonAnimation> anim;  // the current level's
    int32_t eventCountBorn = 0;
    bool destroying = false;

    void BlockCrush(bool force) override;
    bool CanBeCrushedByNearSlot() override { return true; }
    void Initialize() override;
    bool CanItContainChip() override { return false; }
    bool CanRemoveBy() override { return true; }
    int GetLevels() override { return 5; }
    void SetSortingLayer(std::string layerName, int order) override;

private:
    Engine::RoutineHandle destruction_;
    bool removed_ = false;

    Engine::Routine Destruction();
    void CompleteDestruction();
    // Draws the skeleton of the current level; levels above the art's show the top one.
    void ShowLevel();
    size_t ShownIndex() const;
};

}  // namespace Kestrel
