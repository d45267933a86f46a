#pragma once
// A booster received: its icon flies to the middle of the screen, grows, glows with a stamp, then
// flies off to the booster target.
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

class BoosterBubble : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> target;
    std::string id;                         // item id whose icon shows
    Engine::Ref<Engine::GameObject> hale;   // the glow
    Engine::Ref<Engine::Transform> items;   // one icon child per item id, named by the id
    Engine::Vector2 start;

    // One bubble showing the icon of `id`, setting out from `start`; its object (none without the
    // template).
    static Engine::GameObject* Bubbling(Engine::Transform* start, const std::string& id);

    void Start() override;

private:
    Engine::Routine Fly();
};

}  // namespace Kestrel
