#pragma once
// The hand: the player picks any two chips, near or far, and they swap as a player swap that
// keeps whatever it makes, without costing a move.
#include <functional>

#include "engine/object.h"
#include "game/utils/side.h"
#include "game/pieces/boosters/ibooster_logic.h"

namespace Kestrel {

class Chip;

class BoosterSwitch : public IBoosterLogic {
public:
    static constexpr const char* itemId = "hand";
    static constexpr const char* clip = "[2]character_sad_item_gloves1";

    Engine::Ref<Engine::SkeletonAnimation> hand;

    // A chip the hand can take: one the session's swap would move.
    static bool Acceptable(const Slot* cell);
    Engine::Routine Logic() override;
    using IBoosterLogic::Disable;
    void Disable() override;

private:
    // The board's swap action while the hand holds it, and whether the session's interaction was
    // taken for the character's animation.
    std::function<void(Chip*, Utils::Side)> heldSwap_;
    bool swapHeld_ = false;
    bool interactionHeld_ = false;
    void RestoreSwap();
};

}  // namespace Kestrel
