#pragma once
// One row of the tournament ranking: a score row that also shows the place ("#3") and, for the
// top places, the icon named like it.
#include <string>

#include "engine/object.h"
#include "game/social/game_friend.h"

namespace Kestrel {

namespace Engine {
class Transform;
}

class RankFriend : public GameFriend {
public:
    Engine::Ref<Engine::Text> txtRank;
    Engine::Ref<Engine::Transform> rankIcons;  // one child per rank text ("#1" ...)

    void Set(const std::string& id, const FBUserInfo& info, int score, int rank);

    // GameFriend's parts, plus {"rank": "Rank", "rankIcons": "RankIcons"}.
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
