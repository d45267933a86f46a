#pragma once
// The plain coloured piece.
#include <string>
#include <vector>

#include "engine/object.h"
#include "game/pieces/ichip_logic.h"

namespace Kestrel {

class Slot;

class SimpleChip : public IChipLogic {
public:
    // Set when a match that makes a bomb consumes this chip: it flies to the bomb's cell.
    Engine::Ref<Slot> target;

    Engine::Routine Destroying() override;
    std::string GetChipType() override { return "SimpleChip"; }
    std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override;
    bool IsMatchable() override { return true; }
    bool IsBombBreaker() override { return true; }
    int GetPotencial() override { return 1; }
    Chip* GetChip() const { return chip(); }
};

}  // namespace Kestrel
