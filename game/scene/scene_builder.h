#pragma once
// Builds the main scene: each folder of the game installs its controllers (each registering
// itself as its class's `main`), tables, templates, behaviours and page actions, in the order of
// their dependencies.
#include <string>

#include "engine/scene_context.h"

namespace Kestrel {

namespace Engine {
class World;
}

struct MainScene {
    // The scene's controllers by type.
    Engine::ControllerSet controllers;
    // Configuration that could not be read (already logged); empty when everything loaded.
    std::string errors;

    template <class T>
    T* Get() const {
        return controllers.Get<T>();
    }
};

MainScene BuildMainScene(Engine::World& world);

}  // namespace Kestrel
