#pragma once
// The daily quests' button on the map: it sparkles while today's reward is waiting to be
// claimed; checked when shown and every second.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel::Engine {
class GameObject;
}

namespace Kestrel {

class QuestIcon : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> particle;

    void OnEnable() override;
    void Refresh();

    // {"type": "QuestIcon", "particle": "Sparkle"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    Engine::Routine EverySecond();
};

}  // namespace Kestrel
