#pragma once
// The badge on the map's achievements button: how many counters have a tier to claim, shown
// only when there is one; checked when shown and every second.
#include <string>

#include "engine/json.h"
#include "engine/object.h"
#include "game/rewards/timed_refresh.h"

namespace Kestrel::Engine {
class GameObject;
class Text;
}  // namespace Kestrel::Engine

namespace Kestrel {

class AchievementBadge : public TimedRefresh {
public:
    Engine::Ref<Engine::GameObject> badge;
    Engine::Ref<Engine::Text> label;

    void Refresh() override;

    // {"type": "AchievementBadge", "badge": "Badge", "label": "Badge/Count"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
