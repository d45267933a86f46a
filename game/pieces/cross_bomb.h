#pragma once
// The line and cross bombs: rays from the bomb's cell along its sides to the edge of the level.
// Also the mixes a line bomb leads: two lines (row and column), two crosses (an eight-ray star)
// and a line with an area bomb (three rows and three columns).
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "game/utils/int2.h"
#include "game/utils/side.h"
#include "game/pieces/ibomb.h"

namespace Kestrel {

class CrossBomb : public IBomb {
public:
    std::string type = "CrossBomb";
    std::vector<Utils::Side> sides = {Utils::Side::Left, Utils::Side::Right, Utils::Side::Top, Utils::Side::Bottom};

    // A blast hit on one cell: its blocker (with force), its jelly and its piece. Returns whether
    // `coord` lies inside the level rectangle, so rays know when they have left the board.
    static bool Crush(Utils::int2 coord, std::string jamType = "");

    Engine::Routine Destroying() override;
    std::string GetChipType() override { return type; }
    std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override;
    bool IsMatchable() override { return true; }
    bool IsBombBreaker() override { return true; }
    int GetPotencial() override;
    bool SendMessage(std::string_view message, Chip* partner) override;

    void LineMix(Chip* partner);
    void CrossMix(Chip* partner);
    void CrossSimpleMix(Chip* partner);

    void Awake() override;

private:
    bool Has(Utils::Side side) const;
    Engine::Routine CrossMixRoutine();
    Engine::Routine CrossSimpleMixRoutine();
};

}  // namespace Kestrel
