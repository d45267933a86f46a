#pragma once
// A one-hit blocker over the piece of its cell (bag, chocolate): the piece stays in the cell, the
// cell's gravity is off while the cover is there, and the piece falls on once the cover is gone.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/skeleton_animation.h"
#include "game/board/iblock.h"
#include "game/board/slot_gravity.h"

namespace Kestrel {

class CoveringBlock : public IBlock {
public:
    Engine::Ref<Engine::SkeletonAnimation> anim;
    int32_t eventCountBorn = 0;
    bool destroying = false;
    Engine::Ref<SlotGravity> gravity;  // the cell's

    void BlockCrush(bool force) override;
    void Initialize() override;
    bool CanItContainChip() override { return true; }
    bool CanRemoveBy() override { return true; }
    int GetLevels() override { return 1; }
    void SetSortingLayer(std::string layerName, int order) override;

    void Awake() override;
    void OnDestroy() override;

protected:
    virtual std::string_view CrushSound() const = 0;

private:
    Engine::Routine Destruction();
};

}  // namespace Kestrel
