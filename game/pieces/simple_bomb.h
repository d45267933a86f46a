#pragma once
// The area bomb: the 8 surrounding cells, then the 4 cells two steps away in straight
// directions. Two area bombs mixed make a diamond of radius 3.
#include <string>
#include <string_view>
#include <vector>

#include "game/utils/int2.h"
#include "game/pieces/ibomb.h"

namespace Kestrel {

class SimpleBomb : public IBomb {
public:
    // One cell of the area: its piece, then its blocker, then its jelly when no blocker covers it.
    void NeighborMustDie(Utils::int2 coord);
    // A blast hit on one cell with the bomb's own jam.
    void Crush(Utils::int2 coord);

    Engine::Routine Destroying() override;
    std::string GetChipType() override { return "SimpleBomb"; }
    std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override;
    bool IsMatchable() override { return true; }
    bool IsBombBreaker() override { return true; }
    int GetPotencial() override { return 7; }
    bool SendMessage(std::string_view message, Chip* partner) override;

    void SimpleMix(Chip* partner);

    void Awake() override;

private:
    Engine::Routine SimpleMixRoutine();
};

}  // namespace Kestrel
