#pragma once
// Base of every bomb kind. A bomb remembers the board event in which it was made: it never goes
// off in that same event, so the match that makes a bomb does not also set it off.
#include <cstdint>

#include "game/utils/int2.h"
#include "game/pieces/ichip_logic.h"

namespace Kestrel {

class IBomb : public IChipLogic {
public:
    // The session's event count when the bomb was made.
    int32_t birth = 0;

    void Awake() override;

protected:
    // True when the bomb was made in the current event: its destruction is called off and the
    // piece stays on the board.
    bool CancelledByBirth();
    // The bomb's cell coordinate, or that of the cell it still hangs under; Null off the board.
    Utils::int2 Coord() const;
};

}  // namespace Kestrel
