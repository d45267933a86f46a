#pragma once
// The inbox page: reads the inbox each time it is shown, then lets each row decide whether it
// has messages to show; a text says so when there are none at all.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class RectTransform;
}  // namespace Engine
class MessageBoxChild;

class MessageBoxTab : public Engine::Component {
public:
    Engine::Ref<Engine::RectTransform> rows;  // holds the MessageBoxChild rows
    Engine::Ref<Engine::GameObject> loadingIcon;
    Engine::Ref<Engine::GameObject> txtNoMessage;
    float spacing = 8;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    Engine::Routine Loading();
    std::vector<MessageBoxChild*> Rows() const;

    // {"type": "MessageBoxTab", "rows": "List/Rows", "loading": "Loading", "empty": "NoMessage",
    //  "spacing": 8}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    void ShowRows(bool shown);
    bool loaded_ = false;
    int shownRows_ = -1;
};

}  // namespace Kestrel
