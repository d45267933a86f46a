#pragma once
// One row of a score list: picture, name, score and the button that sends a life (or, once a
// life went today, the "sent" mark in its place).
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "game/social/social_assistant.h"

namespace Kestrel {

namespace Engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace Engine
class BehaviourParams;

class GameFriend : public Engine::Component {
public:
    Engine::Ref<Engine::Image> picture;
    Engine::Ref<Engine::Text> txtUserName;
    Engine::Ref<Engine::Text> txtScore;
    Engine::Ref<Engine::Button> bntSend;
    Engine::Ref<Engine::GameObject> bntSentIcon;
    std::string key;
    FBUserInfo userinfo;

    void Set(const std::string& id, const FBUserInfo& info, int score);
    // A life to a friend; for a companion the page that leads to friends.
    void Send();

    void OnDestroy() override;

    // {"type": "GameFriend", "picture": "Picture", "name": "Name", "score": "Score", "send": "Send",
    //  "sent": "Sent"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

protected:
    // Reads the parts every score row has; false with the reason.
    static bool ReadParts(GameFriend& row, const BehaviourParams& p);
    void ShowSendButton();

private:
    uint64_t clickToken_ = 0;
};

}  // namespace Kestrel
