/*
 * Shows how many counters can be claimed now, asking the assistant afresh at each Refresh instead
 * of keeping a count of its own. With no assistant alive the count is 0, which hides the badge.
 */
#include "game/rewards/achievement_badge.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "game/rewards/achievements_assistant.h"
#include "game/shell/behaviour_params.h"

namespace Kestrel {

void AchievementBadge::Refresh() {
    const int n = AchievementsAssistant::main ? AchievementsAssistant::main->GetCountCanClaim() : 0;
    if (Engine::GameObject* b = badge.get()) b->SetActive(n > 0);
    if (Engine::Text* t = label.get()) t->text = std::to_string(n);
}

// The component is added only once both children are found, so a failed build leaves none behind.
bool AchievementBadge::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::GameObject* badge = nullptr;
    Engine::Text* label = nullptr;
    if (!p.Child("badge", badge) || !p.ChildComponent("label", label)) return false;
    auto* c = element.AddComponent<AchievementBadge>();
    c->badge = badge;
    c->label = label;
    return true;
}

}  // namespace Kestrel
