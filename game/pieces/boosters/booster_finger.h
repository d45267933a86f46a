#pragma once
// The magic finger: turns one chosen plain chip into a rainbow bomb of its colour and sets it
// off at once, striking every chip of that colour.
#include "engine/object.h"
#include "game/pieces/boosters/ibooster_logic.h"

namespace Kestrel {

class BoosterFinger : public IBoosterLogic {
public:
    static constexpr const char* itemId = "finger";
    static constexpr const char* clip = "[2]character_happy_item_magic";

    Engine::Ref<Engine::SkeletonAnimation> finger;

    static bool Acceptable(const Slot* cell);
    Engine::Routine Logic() override;
};

}  // namespace Kestrel
