#pragma once
// The game-services page: the achievements reported to the platform's game services and the
// best scores of the leaderboards, as the services keep them, listed each time it is shown.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

class GameServicesList : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> rows;  // the achievements' rows are built here
    Engine::Ref<Engine::Text> best;        // the leaderboard line
    Engine::Ref<Engine::Text> empty;       // shown when nothing has been reported yet

    void OnEnable() override;
    void Refresh();

    // The title of a reported achievement: its ladder's title, else the id itself.
    static std::string AchievementTitle(const std::string& id);

    // {"type": "GameServicesList", "rows": "List", "best": "Best", "empty": "Empty"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
