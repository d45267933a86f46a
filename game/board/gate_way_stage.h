#pragma once
// A gateway on the level map to the stage before or after the one shown. The map places one on
// its previous-stage and next-stage locations and hands it the presses on it.
#include <cstdint>

#include "engine/component.h"

namespace Kestrel {

class GateWayStage : public Engine::Component {
public:
    enum class GateWayType : int32_t { WARP_PREV = 0, WARP_NEXT = 1 };

    GateWayType gateway = GateWayType::WARP_NEXT;
    // The number of levels before the first level of the map location the gateway sits on (the
    // location's entry in the map's level numbering). A player whose current level lies below it
    // has not arrived there yet.
    int32_t locationLevelNumber = 0;

    // Loads the neighbouring stage behind the loading page, unless the press landed on the
    // interface or the player has not arrived at the location. True when it started the load.
    bool OnPress();
};

}  // namespace Kestrel
