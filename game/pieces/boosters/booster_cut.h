#pragma once
// The spoon: hits one chosen cell as a bomb would — its blocker, its jelly, and the piece in it
// (a bomb there goes off). Any cell will do but one holding a sugar drop.
#include "engine/object.h"
#include "game/pieces/boosters/ibooster_logic.h"

namespace Kestrel {

class BoosterCut : public IBoosterLogic {
public:
    static constexpr const char* itemId = "spoon";
    static constexpr const char* clip = "[2]character_sad_item_spoon";

    Engine::Ref<Engine::SkeletonAnimation> spoon;

    static bool Acceptable(const Slot* cell);
    Engine::Routine Logic() override;
};

}  // namespace Kestrel
