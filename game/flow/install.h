#pragma once
// Adds the game's flow to the main scene: the controller that moves from level to level, the
// page actions that open levels, and the profile saved on every page change.
namespace Kestrel {
namespace Engine {
class SceneContext;
}

void InstallFlow(Engine::SceneContext& scene);

}  // namespace Kestrel
