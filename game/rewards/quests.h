#pragma once
// One of today's quests on the quest page: its icon, what it asks, the progress, and the stamp
// once it is complete.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"

namespace Kestrel::Engine {
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace Kestrel::Engine

namespace Kestrel {

class Quests : public Engine::Component {
public:
    std::string qType;
    Engine::Ref<Engine::Transform> icons;  // one child per quest name
    Engine::Ref<Engine::GameObject> imgGreat;
    Engine::Ref<Engine::Text> desc;
    Engine::Ref<Engine::Image> bar;
    Engine::Ref<Engine::Text> text;  // "{0}/{1}"

    void OnEnable() override { Refresh(); }
    void Refresh();

    // {"type": "Quests"}: the entry's parts are made inside the element, laid out for a row of
    // about 580 x 150.
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
