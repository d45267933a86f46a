#pragma once
// A marker of one boss colour: shown only while its colour is among the level's boss colours.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/json.h"

namespace Kestrel {

namespace Engine {
class GameObject;
}

class TargetSubMission : public Engine::Component {
public:
    int32_t id = -1;  // chip colour id

    void OnEnable() override;

    // {"type": "TargetSubMission", "id": 2}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
