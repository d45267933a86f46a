#pragma once
// A goal list: each time it is shown it switches its entries off and on again, so that every
// entry decides afresh whether its goal belongs to the level. The board page's list also starts a
// new set of landing places; the level preview's fills the colour counts from the level first.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/json.h"

namespace Kestrel {

namespace Engine {
class GameObject;
}

enum class TargetUI : int32_t { Field = 0, Goal = 1, LevelSelectedPopup = 2, BossTargets = 3 };

class TargetsEnableChilds : public Engine::Component {
public:
    TargetUI target = TargetUI::Field;

    void OnEnable() override;

    // {"type": "TargetsEnableChilds", "target": "Field|Goal|LevelSelectedPopup|BossTargets"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
