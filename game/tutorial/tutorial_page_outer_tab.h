#pragma once
// The container of the level-start popup tutorials, on the panel "Tutorial_Outer": one child per
// tutorial, named after its TutorialPageOuterType, holding its pages. Shown, it opens the first
// page of the tutorial the level-start popup stored.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "game/board/level_profile.h"

namespace Kestrel {

namespace Engine {
class GameObject;
}

class TutorialPageOuterTab : public Engine::Component {
public:
    static inline TutorialPageOuterTab* main = nullptr;
    static inline TutorialPageOuterType currentTutorial = TutorialPageOuterType::NONE;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // {"type": "TutorialPageOuterTab"}: builds one child per popup tutorial of config/tutorials.json.
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    bool empty_ = false;  // shown with nothing to show: hides itself
};

}  // namespace Kestrel
