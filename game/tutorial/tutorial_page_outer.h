#pragma once
// One page of a level-start popup tutorial, over the popup that offers the start boosters. A page
// that waits for the player closes the panel "Tutorial_Outer" on the next press, once the
// interface has settled; any other closes it by its button.
#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

namespace Engine {
class GameObject;
}

class TutorialPageOuter : public Engine::Component {
public:
    static inline TutorialPageOuter* shown = nullptr;  // the page on screen

    bool waitforuserinter = false;
    Engine::Ref<Engine::GameObject> bntClose;

    // Hides the panel "Tutorial_Outer".
    void Close();

    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Routine CloseOnPress();
};

}  // namespace Kestrel
