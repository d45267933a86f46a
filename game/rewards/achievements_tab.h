#pragma once
// The achievements page: the counters in groups (play, bonuses, friends), one group shown at a
// time, chosen by the page's tab buttons (action "AchievementsGroup" with the group's index).
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"

namespace Kestrel::Engine {
class GameObject;
}

namespace Kestrel {

class AchievementsTab : public Engine::Component {
public:
    static inline AchievementsTab* shown = nullptr;  // the page on screen, for its tab buttons

    std::vector<Engine::Ref<Engine::GameObject>> groups;
    std::vector<Engine::Ref<Engine::GameObject>> tabs;  // the marks of the chosen tab
    int current = 0;

    void ShowGroup(int index);

    void OnEnable() override;
    void OnDisable() override;

    // {"type": "AchievementsTab", "groups": ["Play", "Bonuses", "Friends"], "marks": ["Tab0/On", ...]}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
