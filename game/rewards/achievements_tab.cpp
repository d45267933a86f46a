/*
 * Shows one group of counters at a time and lights the mark of its tab. Build resolves the groups
 * and marks from child paths, OnEnable publishes the page through shown and brings back the group
 * chosen last, and OnDisable withdraws it.
 */
#include "game/rewards/achievements_tab.h"

#include "engine/game_object.h"
#include "game/shell/behaviour_params.h"

namespace Kestrel {

// An index outside the groups changes nothing, so current stays a valid choice.
void AchievementsTab::ShowGroup(int index) {
    if (index < 0 || index >= static_cast<int>(groups.size())) return;
    current = index;
    for (size_t i = 0; i < groups.size(); ++i)
        if (Engine::GameObject* g = groups[i].get()) g->SetActive(static_cast<int>(i) == index);
    // Marks are matched to groups by position, so both lists must be given in the same order.
    for (size_t i = 0; i < tabs.size(); ++i)
        if (Engine::GameObject* t = tabs[i].get()) t->SetActive(static_cast<int>(i) == index);
}

void AchievementsTab::OnEnable() {
    shown = this;
    ShowGroup(current);
}

void AchievementsTab::OnDisable() {
    // Clears the pointer only if it is still this page's, as another page may have been enabled
    // before this one was disabled.
    if (shown == this) shown = nullptr;
}

bool AchievementsTab::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    std::vector<std::string> groupPaths, markPaths;
    if (!p.Texts("groups", groupPaths) || !p.Texts("marks", markPaths)) return false;
    if (groupPaths.empty()) return p.Fail("\"groups\" must name at least one group");
    auto* tab = element.AddComponent<AchievementsTab>();
    for (const std::string& path : groupPaths) {
        Engine::Transform* t = element.transform->Find(path);
        if (!t) return p.Fail("\"groups\" names \"" + path + "\", which is not a child");
        tab->groups.emplace_back(t->gameObject);
    }
    for (const std::string& path : markPaths) {
        Engine::Transform* t = element.transform->Find(path);
        if (!t) return p.Fail("\"marks\" names \"" + path + "\", which is not a child");
        tab->tabs.emplace_back(t->gameObject);
    }
    return true;
}

}  // namespace Kestrel
