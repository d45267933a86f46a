#pragma once
// One row of the inbox: all messages of one kind (asks for lives, lives, or presents of one
// good), the senders' pictures, how many there are, and the button that answers or accepts them
// all at once.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "game/profile/server_assistant.h"

namespace Kestrel {

namespace Engine {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace Engine

class MessageBoxChild : public Engine::Component {
public:
    FBMessageType msgType = FBMessageType::AL;
    std::string goodId;
    std::vector<Engine::Ref<Engine::Image>> Icons;
    Engine::Ref<Engine::Text> txtNewCount;
    Engine::Ref<Engine::Text> txtMsg;
    Engine::Ref<Engine::Text> bntText;
    Engine::Ref<Engine::Transform> Items;  // one picture per good, named by its id
    Engine::Ref<Engine::Button> button;
    std::vector<MessageBox> messages;

    // Takes the row's messages from the inbox and shows them; hides the row when there are none.
    void Refresh();
    void ButtonAction();
    Engine::Routine OnButton();
    // The row's action on its messages, as SocialAssistant carries it out.
    Engine::Routine RowAction();

    void OnDestroy() override;

    // {"type": "MessageBoxChild", "msgType": "SI", "goodId": "m_crown", "icons": ["Senders/A", ...],
    //  "count": "Count/Text", "text": "Text", "buttonText": "Button/Caption", "button": "Button",
    //  "items": "Items"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    uint64_t clickToken_ = 0;
    bool busy_ = false;
};

}  // namespace Kestrel
