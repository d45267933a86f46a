#pragma once
// The container of the in-level tutorials, on the page "Tutorial": one child per tutorial, named
// after its TutorialType, each holding its pages in order. Shown, it opens the first page of the
// tutorial the level start stored and confines the board input to the cells the pages lift;
// hidden, it gives the board back.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/routine.h"
#include "game/board/level_profile.h"

namespace Kestrel {

namespace Engine {
class GameObject;
}

class TutorialPageTab : public Engine::Component {
public:
    static inline TutorialPageTab* main = nullptr;
    // Set by the level start before the page "Tutorial" is shown; NONE once the container hides.
    static inline TutorialType currentTutorial = TutorialType::NONE;

    // Shows the page "Field" as soon as the interface has settled (a page change asked for while
    // a panel animates would be dropped and leave the player on the tutorial).
    void ReturnToBoard();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // {"type": "TutorialPageTab"}: builds one child per tutorial of config/tutorials.json.
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    Engine::RoutineHandle returning_;
    Engine::Routine ReturnToBoardRoutine();
};

}  // namespace Kestrel
