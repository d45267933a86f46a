#pragma once
// Adds the page system (on its interface root, with the event system that delivers clicks), the
// texts of the language in use (config/languages.json) and the sound controller to the main scene, registers the page actions every page may use, and
// reads the page files once every part of the game has registered its behaviours and actions.
namespace Kestrel {
namespace Engine {
class SceneContext;
}

void InstallShell(Engine::SceneContext& scene);

}  // namespace Kestrel
