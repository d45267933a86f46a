/*
 * Walks every entry of Slot::all, asks Jam for each cell's jam and writes both shared counts only
 * after the walk.
 */
#include "game/session/duel_state.h"

#include <string>

#include "game/board/jam.h"
#include "game/board/slot.h"

namespace Kestrel {

void DuelState::CountJams() {
    int32_t a = 0, b = 0;
    for (const auto& [position, cell] : Slot::all) {
        const std::string jam = Jam::GetType(cell.get());
        if (jam == "Jam A") ++a;
        if (jam == "Jam B") ++b;
    }
    jamAcount = a;
    jamBcount = b;
}

}  // namespace Kestrel
