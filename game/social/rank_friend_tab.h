#pragma once
// The tournament ranking: everyone with a score in the current turn, best first, each with
// their place; the list then scrolls so that the player's own row is in view.
#include "engine/object.h"
#include "game/social/game_friend_tab.h"

namespace Kestrel {

namespace Engine {
class ScrollRect;
}

class RankFriendTab : public GameFriendTab {
public:
    Engine::Ref<Engine::ScrollRect> scrollRect;

    // GameFriendTab's parts with a row of RankFriend, plus {"scroll": "List"}.
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

protected:
    void MakeRows() override;
};

}  // namespace Kestrel
