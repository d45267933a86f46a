#pragma once
// The friends' scores on the level about to be played: everyone in the game-progress table with
// a score there (the player, friends, companions), best first. Rebuilt each time it is shown.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class RectTransform;
}  // namespace Engine
class BehaviourParams;

class GameFriendTab : public Engine::Component {
public:
    Engine::Ref<Engine::RectTransform> ParentGrid;
    Engine::Ref<Engine::GameObject> IsLoggedInGroup;
    Engine::Ref<Engine::GameObject> GuestGroup;
    Engine::Ref<Engine::GameObject> loadingIcon;
    std::shared_ptr<const Engine::Json> pfFriend;
    float spacing = 8;
    bool sideways = false;  // rows side by side (a strip) rather than one under another

    void OnEnable() override;
    Engine::Routine Loading();

    // {"type": "GameFriendTab", "grid": "List/Rows", "loggedIn": "Friends", "guest": "Guest",
    //  "loading": "Loading", "spacing": 8, "sideways": false, "row": {...element with GameFriend...}}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

protected:
    virtual void MakeRows();
    // Reads the parts every score list has into `tab`; false with the reason.
    static bool ReadParts(GameFriendTab& tab, const BehaviourParams& p, const Engine::Json& params, const char* rowBehaviour,
                          bool (*fits)(Engine::GameObject& row), std::string* error);
};

}  // namespace Kestrel
