#pragma once
// Piece animations that move pieces between cells (the teleport) and the piece skeletons kept
// loaded so that the first piece of each kind does not stall.
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/skeleton_animation.h"

namespace Kestrel {

class Chip;
class Slot;

class AnimationAssistant : public Engine::Component {
public:
    static inline AnimationAssistant* main = nullptr;

    std::vector<const Engine::SkeletonData*> skeletonDataAssets;

    // The chip shrinks away in its cell and grows back in `target`, which holds it from the start.
    void TeleportChip(Chip* chip, Slot* target);

    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Routine Teleport(Engine::Ref<Chip> chip, Engine::Ref<Slot> target);
};

}  // namespace Kestrel
