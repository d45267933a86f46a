/*
 * Keeps a dense grid of the board's cells for fast coordinate lookup, plus one trial swap that
 * exists only in this model. Sync must run before lookups whenever the board may have changed;
 * Exchange then sets or clears the pair that ChipIn and CellOf take into account.
 */
#include "game/session/board_model.h"

#include <algorithm>
#include <climits>

#include "game/pieces/chip.h"

namespace Kestrel {

void BoardModel::Sync() {
    const uint64_t key = Slot::folder.key();
    if (key == folderKey_ && Slot::all.size() == count_) return;
    folderKey_ = key;
    count_ = Slot::all.size();
    // The pair points to cells of the former board, so it must not outlive the rebuild.
    swapA_ = swapB_ = nullptr;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (const auto& [position, ref] : Slot::all) {
        minX = std::min(minX, position.x);
        minY = std::min(minY, position.y);
        maxX = std::max(maxX, position.x);
        maxY = std::max(maxY, position.y);
    }
    cells_.clear();
    // With no cells the bounds keep their starting values, INT_MAX above INT_MIN.
    if (minX > maxX) {
        w_ = h_ = 0;
        return;
    }
    minX_ = minX;
    minY_ = minY;
    w_ = maxX - minX + 1;
    h_ = maxY - minY + 1;
    // For x from -1 to 1 and y from 0 to 1, w_ is 3 and h_ is 2, so cell (1, 1) lands at index 1 *
    // 3 + 2 = 5; coordinates without a cell stay null.
    cells_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), nullptr);
    for (const auto& [position, ref] : Slot::all)
        cells_[static_cast<size_t>((position.y - minY_) * w_ + (position.x - minX_))] = ref.get();
}

void BoardModel::Exchange(Slot* a, Slot* b) {
    if (!a || !b || a == b) return;
    if ((a == swapA_ && b == swapB_) || (a == swapB_ && b == swapA_)) {
        swapA_ = swapB_ = nullptr;
        return;
    }
    swapA_ = a;
    swapB_ = b;
}

Slot* BoardModel::CellOf(Chip* chip) const {
    Slot* s = chip ? chip->slot.get() : nullptr;
    if (s && s == swapA_) return swapB_;
    if (s && s == swapB_) return swapA_;
    return s;
}

}  // namespace Kestrel
