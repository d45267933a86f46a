#pragma once
// The board's settings for one level start: one cloned cell record per position, with the
// starting colours assigned, and the counts of simple pieces per board colour that keep generated
// colours balanced.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/utils/int2.h"
#include "game/board/level_profile.h"
#include "game/utils/ordered_table.h"

namespace Kestrel {

class Field {
public:
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorCount = 0;
    std::array<int32_t, 6> chipsCount{};  // by board colour
    // First occurrence of a position wins; walked in the level's order.
    OrderedTable<int2, std::shared_ptr<SlotSettings>> slots;
    std::vector<int2> wall_horizontal;
    std::vector<int2> wall_vertical;

    explicit Field(const LevelProfile& profile);

    void FirstChipGeneration();
    // A level colour numbered from 1 that does not complete a straight line of three ending here.
    int32_t NewRandomChip(int2 coord);
    // A level colour (from 0) for a generated piece, favouring colours that are rare on the board.
    int32_t GetNewChipId(int32_t generatorId);
    void IncChipsCount(int32_t id);
    void DecChipsCount(int32_t id);

    // Board colour of a level colour under the session's colour mask.
    int32_t BoardColor(int32_t levelColor) const;

private:
    std::array<int32_t, 6> mask_{0, 1, 2, 3, 4, 5};
    int32_t level_ = 0;
};

}  // namespace Kestrel
