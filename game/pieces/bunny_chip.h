#pragma once
// The bunny: a coloured piece that matches like a plain one but never lets its match make a
// bomb; it is collected for the bunny goal.
#include <string>
#include <vector>

#include "engine/object.h"
#include "game/pieces/ichip_logic.h"

namespace Kestrel {

class Slot;

class BunnyChip : public IChipLogic {
public:
    // When set, the bunny flies there on its way out.
    Engine::Ref<Slot> target;

    // Its Chip, looked up again when the link is missing.
    Chip* GetChip();

    Engine::Routine Destroying() override;
    std::string GetChipType() override { return "BunnyChip"; }
    std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override;
    bool IsMatchable() override { return true; }
    bool IsBombBreaker() override { return false; }
    int GetPotencial() override;

    void Awake() override;
};

}  // namespace Kestrel
