#pragma once
// The shaker: once the player confirms on the booster page, reshuffles the board's plain chips.
#include "engine/object.h"
#include "game/pieces/boosters/ibooster_logic.h"

namespace Kestrel {

class BoosterShake : public IBoosterLogic {
public:
    static constexpr const char* itemId = "shaker";
    static constexpr const char* clip = "[2]character_basic_item_mix";

    Engine::Ref<Engine::SkeletonAnimation> shaker;

    Engine::Routine Logic() override;
};

}  // namespace Kestrel
