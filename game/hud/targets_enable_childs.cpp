/*
 * Switches a list's children off, prepares the shared state that their own OnEnable reads or
 * fills, and switches them on again. The preparation has to sit between the two passes, since
 * entries read their counts and register landing places as they come on.
 */
#include "game/hud/targets_enable_childs.h"

#include <algorithm>
#include <vector>

#include "engine/game_object.h"
#include "game/board/level_profile.h"
#include "game/shell/behaviour_params.h"
#include "game/session/session_assistant.h"
#include "game/hud/target_mission.h"

namespace Kestrel {

void TargetsEnableChilds::OnEnable() {
    // The children are gathered before any is switched, so the passes do not depend on the live
    // child list, and the null tests skip one that has gone.
    std::vector<Engine::Ref<Engine::GameObject>> children;
    for (Engine::Transform* child : transform->children()) children.emplace_back(child->gameObject);
    for (auto& child : children)
        if (child) child->SetActive(false);
    // Clearing after the entries come back on would throw away the places they had just
    // registered.
    if (target == TargetUI::Field) TargetMission::targetTrans.clear();
    if (target == TargetUI::LevelSelectedPopup) {
        // The preview comes before play: the colour counts the goal routine would set.
        SessionAssistant* session = SessionAssistant::main;
        const LevelProfile* level = LevelProfile::main.get();
        if (session && level && level->countOfEachTargetCount) {
            // The mask is renewed first because its values are the indices written below: a mask
            // starting 2, 5 with counts 10, 8 stores 10 for colour 2 and 8 for colour 5.
            session->RegenColorMask();
            const std::vector<int32_t>& counts = *level->countOfEachTargetCount;
            const size_t n = std::min(counts.size(), session->colorMask.size());
            for (size_t i = 0; i < n; ++i) session->countOfEachTargetCount[static_cast<size_t>(session->colorMask[i])] = counts[i];
        }
    }
    for (auto& child : children)
        if (child) child->SetActive(true);
}

bool TargetsEnableChilds::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    std::string name = "Field";
    if (!p.Text("target", name)) return false;
    TargetUI ui;
    if (name == "Field")
        ui = TargetUI::Field;
    else if (name == "Goal")
        ui = TargetUI::Goal;
    else if (name == "LevelSelectedPopup")
        ui = TargetUI::LevelSelectedPopup;
    else if (name == "BossTargets")
        ui = TargetUI::BossTargets;
    else
        return p.Fail("\"target\" must be Field, Goal, LevelSelectedPopup or BossTargets, not \"" + name + "\"");
    element.AddComponent<TargetsEnableChilds>()->target = ui;
    return true;
}

}  // namespace Kestrel
