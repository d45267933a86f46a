#pragma once
// The row of booster buttons of the level's interface: it shows only the buttons meant for the
// current level's kind of limit (moves or time).
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "game/board/level_profile.h"

namespace Kestrel {

namespace Engine {
class GameObject;
}

class BoosterList : public Engine::Component {
public:
    std::vector<std::pair<Limitation, Engine::Ref<Engine::GameObject>>> limitationPairs;

    void Awake() override;
    void OnEnable() override;
};

}  // namespace Kestrel
