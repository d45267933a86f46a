/*
 * Turns an accepted press into a load of the stage next to the current one, chosen by the
 * gateway's direction.
 */
#include "game/board/gate_way_stage.h"

#include "game/board/field_assistant.h"
#include "game/utils/utils.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/user_profile.h"

namespace Kestrel {

bool GateWayStage::OnPress() {
    FieldAssistant* field = FieldAssistant::main;
    const UserProfile* profile = ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr;
    if (!field || !profile || Utils::Utils::IsPointerOverInterface()) return false;
    // With locationLevelNumber 45, current level 45 is refused (44 < 45) and level 46 passes.
    if (profile->current_level - 1 < locationLevelNumber) return false;
    field->LoadEpisodeGateway(field->currentStage + (gateway == GateWayType::WARP_PREV ? -1 : 1));
    return true;
}

}  // namespace Kestrel
