/*
 * Stamps a bomb with the event count on waking and compares that stamp when it is about to go off.
 */
#include "game/pieces/ibomb.h"

#include "game/board/element_utils.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/pieces/piece_tools.h"

namespace Kestrel {

void IBomb::Awake() {
    IChipLogic::Awake();
    birth = Elements::CurrentEventCount();
}

bool IBomb::CancelledByBirth() {
    if (birth != Elements::CurrentEventCount()) return false;
    // Clears the flag so the surviving chip no longer counts as being destroyed.
    if (Chip* c = chip()) c->destroying = false;
    return true;
}

Utils::int2 IBomb::Coord() const {
    const Slot* cell = PieceTools::CellOf(chip());
    return cell ? cell->coord : Utils::int2::Null;
}

}  // namespace Kestrel
