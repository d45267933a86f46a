#pragma once
// The player's social account page: signed out, a way to sign in; signed in, the player's own
// id (to give to friends), a field to add a friend by id or name, and signing out.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine
class TextEntry;

class FriendsPage : public Engine::Component {
public:
    static inline FriendsPage* main = nullptr;

    Engine::Ref<Engine::GameObject> signedInGroup;
    Engine::Ref<Engine::GameObject> guestGroup;
    Engine::Ref<Engine::Text> ownId;
    Engine::Ref<Engine::Text> ownName;
    Engine::Ref<TextEntry> friendField;
    Engine::Ref<Engine::Text> status;

    void Refresh();
    void AddFriend();
    void CopyPlayerId();

    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    // {"type": "FriendsPage", "signedIn": "SignedIn", "guest": "Guest", "id": "SignedIn/Id",
    //  "name": "SignedIn/Name", "friend": "SignedIn/Friend", "status": "SignedIn/Status"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
    static void RegisterActions();

private:
    bool wasSignedIn_ = false;
    bool adding_ = false;
};

}  // namespace Kestrel
