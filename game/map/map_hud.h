#pragma once
// The labels of the map's bar: the time to the next life, and the play button's level.
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class Text;
}

// "Full" while the lives are full, else the time to the next life ("4:59"); while unlimited lives
// run, the time they have left.
class LifeTimeLabel : public Engine::Component {
public:
    Engine::Ref<Engine::Text> text;
    static std::string Describe(int secondsToNext, bool full, bool unlimited);
    void Awake() override;
    void Update() override;
};

// "Level 7" on the play button: the player's current level.
class CurrentLevelLabel : public Engine::Component {
public:
    Engine::Ref<Engine::Text> text;
    void Awake() override;
    void Update() override;

private:
    int shown_ = -1;
};

}  // namespace Kestrel
