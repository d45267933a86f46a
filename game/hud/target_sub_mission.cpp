/*
 * On being enabled, switches its object off unless its id is among the first targetBossColorCount
 * entries of the session's colour mask; without a level or session it is hidden too.
 */
#include "game/hud/target_sub_mission.h"

#include <algorithm>

#include "engine/game_object.h"
#include "game/board/level_profile.h"
#include "game/shell/behaviour_params.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

void TargetSubMission::OnEnable() {
    const LevelProfile* level = LevelProfile::main.get();
    const SessionAssistant* session = SessionAssistant::main;
    bool visible = false;
    if (level && session) {
        // The clamp keeps the loop inside the mask. With a count of 2 and a mask starting 4, 1,
        // only ids 4 and 1 stay shown.
        const int32_t count = std::clamp(level->targetBossColorCount, 0, static_cast<int32_t>(session->colorMask.size()));
        for (int32_t i = 0; i < count; ++i) visible = visible || session->colorMask[static_cast<size_t>(i)] == id;
    }
    if (!visible) gameObject->SetActive(false);
}

bool TargetSubMission::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    int id = -1;
    if (!p.Int("id", id)) return false;
    element.AddComponent<TargetSubMission>()->id = id;
    return true;
}

}  // namespace Kestrel
