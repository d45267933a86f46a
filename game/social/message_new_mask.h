#pragma once
// A badge that shows while the inbox holds messages of its kind: any message at all (NA),
// presents of one good (SI), or messages of one type.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "game/profile/server_assistant.h"

namespace Kestrel {

namespace Engine {
class GameObject;
}

class MessageNewMask : public Engine::Component {
public:
    FBMessageType msgType = FBMessageType::NA;
    std::string goodId;
    Engine::Ref<Engine::GameObject> mark;  // what shows

    // Whether the inbox holds what the badge stands for.
    bool Applies() const;
    void OnEnable() override;
    void Update() override;

    // {"type": "MessageNewMask", "msgType": "NA", "goodId": "", "mark": "Dot"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    void Show();
    float lastCheck_ = -1;
};

}  // namespace Kestrel
