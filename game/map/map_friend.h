#pragma once
// A person's icon on the map: the "me" or "friend" frame, the person's picture (or a companion's
// when there is none), and for the player the costumes whose rental runs, one after another,
// three seconds each.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "game/social/social_assistant.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class SpriteRenderer;
class Transform;
}  // namespace Engine

class MapFriend : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> bg_me;
    Engine::Ref<Engine::GameObject> bg_friend;
    Engine::Ref<Engine::SpriteRenderer> picture;
    Engine::Ref<Engine::Transform> costumesTab;  // one child per costume, named after it
    std::string key;                             // the user's id
    FBUserInfo userinfo;

    // Costume cycling.
    float lastTime = 0;
    bool update = false;
    std::vector<std::string> costumes;
    size_t loopCostume = 0;

    // Shows the frame and the picture for `key`/`userinfo`.
    void Show();
    // Draws the frames at `order`, the picture at `order + 1` and the costumes over it (the
    // player's is 100; others 100 less twice their place).
    void SetSortingLayer(int order);

    void Update() override;

private:
    void ShowCostume();
};

}  // namespace Kestrel
