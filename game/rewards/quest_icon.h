#pragma once
// The daily quests' button on the map: it sparkles while today's reward is waiting to be
// claimed; checked when shown and every second.
#include <string>

#include "engine/json.h"
#include "engine/object.h"
#include "game/rewards/timed_refresh.h"

namespace Kestrel::Engine {
class GameObject;
}

namespace Kestrel {

class QuestIcon : public TimedRefresh {
public:
    Engine::Ref<Engine::GameObject> particle;

    void Refresh() override;

    // {"type": "QuestIcon", "particle": "Sparkle"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
