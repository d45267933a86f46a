#pragma once
// Adds the project settings and the player's profile (read from the main key-value store) to the
// main scene, with the starting inventory table, the backend client and the cloud sync (whose
// title routine the game's start-up starts: SyncAssistant::StartTitle).
namespace Kestrel {
namespace Engine {
class SceneContext;
}

void InstallProfile(Engine::SceneContext& scene);

}  // namespace Kestrel
