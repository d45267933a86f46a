#pragma once
// Adds the project settings and the player's profile (read from the main key-value store) to the
// main scene, with the starting inventory table.
namespace Kestrel {
namespace Engine {
class SceneContext;
}

void InstallProfile(Engine::SceneContext& scene);

}  // namespace Kestrel
