#pragma once
// Jelly under a cell's piece, `level` thick. Each hit takes one thickness off; jelly scores nothing.
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/rendering.h"
#include "engine/routine.h"
#include "engine/skeleton_animation.h"
#include "game/board/ibiscuit.h"

namespace Kestrel {

class Biscuit : public IBiscuit {
public:
    // One skeleton per thickness, set with the template and drawn stacked: skeleton i is drawn
    // while i < level, the top one is skeleton level - 1.
    std::vector<Engine::Ref<Engine::SkeletonAnimation>> skeletons;
    Engine::Ref<Engine::SkeletonAnimation> anim;  // the top one
    Engine::Ref<Engine::MeshRenderer> meshrend;   // the top one's

    // Every hit runs its own step, so two hits in one frame take two thicknesses off.
    void BiscuitCrush() override;
    int GetLevels() override { return 5; }
    void SetSortingLayer(std::string layerName, int order) override;
    void Initialize() override { ShowStack(); }

    void Start() override;

private:
    bool removed_ = false;

    Engine::Routine RemovalStep();
    void ShowStack();
    // The cell the jelly lies on: its parent (the board makes jelly a child of its cell).
    Slot* Cell() const;
};

}  // namespace Kestrel
