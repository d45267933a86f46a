#pragma once
// The board as the match analysis reads it. Cells by coordinate in a dense grid (the cell table
// hashes, and one analysis looks up a dozen cells), and the chips in them, with one pair of cells
// whose chips can be exchanged to try a swap out without touching the board: a real exchange
// re-parents the chips, and the round trip of their positions would not come back exactly to
// rest, which would set them falling.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/utils/int2.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"

namespace Kestrel {

class Chip;

class BoardModel {
public:
    // Rebuilds the grid when another board has been built since the last call.
    void Sync();

    Slot* At(Utils::int2 c) const {
        const int x = c.x - minX_, y = c.y - minY_;
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return nullptr;
        return cells_[static_cast<size_t>(y * w_ + x)];
    }
    Chip* ChipIn(const Slot* s) const {
        if (s == swapA_ && s) return swapB_->chip();
        if (s == swapB_ && s) return swapA_->chip();
        return s->chip();
    }
    // Exchanges the chips of two cells in the model; the same pair again restores them.
    void Exchange(Slot* a, Slot* b);
    bool exchanged() const { return swapA_ != nullptr; }
    // The cell the chip stands in, in the model.
    Slot* CellOf(Chip* chip) const;

private:
    std::vector<Slot*> cells_;
    int minX_ = 0, minY_ = 0, w_ = 0, h_ = 0;
    uint64_t folderKey_ = ~0ull;
    size_t count_ = ~size_t{0};
    Slot* swapA_ = nullptr;
    Slot* swapB_ = nullptr;
};

}  // namespace Kestrel
