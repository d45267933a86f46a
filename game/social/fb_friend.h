#pragma once
// One row of the friend picker: the friend's picture and name and a toggle that says whether
// the request goes to them.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "game/social/social_assistant.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Image;
class Text;
class Toggle;
}  // namespace Engine

class FBFriend : public Engine::Component {
public:
    Engine::Ref<Engine::Image> picture;
    Engine::Ref<Engine::Text> user_name;
    Engine::Ref<Engine::Toggle> selected;
    std::string key;
    FBUserInfo userinfo;

    // Shows the person; the row starts selected or not.
    void Set(const std::string& id, const FBUserInfo& info, bool on);
    // The row exists, is shown and is toggled on.
    bool IsSelected() const;

    // {"type": "FBFriend", "picture": "Picture", "name": "Name", "toggle": "Select"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
