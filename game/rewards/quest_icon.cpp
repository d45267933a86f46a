/*
 * Shows the sparkle while the quests service reports all quests complete, and hides it otherwise
 * or when there is no service.
 */
#include "game/rewards/quest_icon.h"

#include "engine/game_object.h"
#include "game/rewards/quests_assistant.h"
#include "game/shell/behaviour_params.h"

namespace Kestrel {

void QuestIcon::Refresh() {
    const bool waiting = QuestsAssistant::main && QuestsAssistant::main->IsQuestAllComplete();
    // Refresh runs repeatedly, so the child is switched only when its state really differs.
    if (Engine::GameObject* p = particle.get(); p && p->activeSelf() != waiting) p->SetActive(waiting);
}

bool QuestIcon::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::GameObject* particle = nullptr;
    if (!p.Child("particle", particle)) return false;
    if (!particle) return p.Fail("\"particle\" must name the sparkle child");
    element.AddComponent<QuestIcon>()->particle = particle;
    return true;
}

}  // namespace Kestrel
