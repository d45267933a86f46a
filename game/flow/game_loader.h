#pragma once
// The loader that comes before the game: it waits for the social network's layer, restores a
// returning player's sign-in, and then loads the game's main scene.
#include <functional>

#include "engine/component.h"
#include "engine/routine.h"

namespace Kestrel {

class GameLoader : public Engine::Component {
public:
    // Builds the game's main scene; the program sets it (the loader knows none of the scene's parts).
    std::function<void()> loadScene;
    // The social sign-in has finished, however it ended.
    bool loginFinished = false;

    void Awake() override;
    void Start() override;

    Engine::Routine StartLoad();
};

}  // namespace Kestrel
