#pragma once
// Adds the services around play to the main scene: the level map's popups when the player
// comes back to it, and the page action that returns there.
namespace Kestrel {
namespace Engine {
class SceneContext;
}

void InstallServices(Engine::SceneContext& scene);

}  // namespace Kestrel
