#pragma once
// A locked box that holds no piece and never leaves its cell: every taken hit opens it once and
// releases a lollipop while the level still has lollipops to collect.
#include <cstdint>
#include <string>

#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/skeleton_animation.h"
#include "game/board/iblock.h"

namespace Kestrel {

class KeyBox : public IBlock {
public:
    Engine::Ref<Engine::SkeletonAnimation> anim;
    int32_t eventCountBorn = 0;

    KeyBox() { level = 1; }

    void BlockCrush(bool force) override;
    bool CanBeCrushedByNearSlot() override { return true; }
    void Initialize() override;
    bool CanItContainChip() override { return false; }
    bool CanRemoveBy() override { return false; }
    int GetLevels() override { return 1; }
    void SetSortingLayer(std::string layerName, int order) override;

    // A lollipop ("Lollipop") at the box, as a child of the box's cell; none without a cell or
    // template.
    Engine::GameObject* ReleaseLollipop();

    void Awake() override;

private:
    Engine::Routine Release();
};

}  // namespace Kestrel
