#pragma once
// The boss on a Boss goal entry: the landing place of the boss-colour chips, which flinches each
// time one of them lands on it.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class SkeletonAnimation;
}  // namespace Engine

class BossAI : public Engine::Component {
public:
    std::string animationName = "hit";
    Engine::Ref<Engine::SkeletonAnimation> anim;

    // A boss-colour chip reached the boss: its animation plays once (a skeleton without it plays
    // nothing).
    void OnHit();

    void Awake() override;

    // {"type": "BossAI", "skeleton": "DuelAI", "animationName": "hit"}: the element gets the
    // skeleton of that name.
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
