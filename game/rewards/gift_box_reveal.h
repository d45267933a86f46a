#pragma once
// The gift box page opening: the box shakes, springs open, and the prize pops out of it before
// it can be claimed.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel::Engine {
class GameObject;
class Image;
}  // namespace Kestrel::Engine

namespace Kestrel {

class GiftBoxReveal : public Engine::Component {
public:
    Engine::Ref<Engine::Image> box;
    Engine::Ref<Engine::GameObject> prize;
    Engine::Ref<Engine::GameObject> claim;
    std::string closedSprite = "GiftBox";
    std::string openSprite = "GiftBoxOpen";

    bool Opened() const { return opened_; }

    void OnEnable() override;

    // {"type": "GiftBoxReveal", "box": "Box", "prize": "Prize", "claim": "Claim"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    bool opened_ = false;
    Engine::Routine Open();
};

}  // namespace Kestrel
