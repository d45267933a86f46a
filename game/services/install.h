#pragma once
// Adds the services around play to the main scene: the level map's popups, the rating prompt,
// links, sharing, game services, the event log, local notifications, the settings switches,
// battery saving and the cross promotion, with their page actions and behaviours.
namespace Kestrel {
namespace Engine {
class SceneContext;
}

void InstallServices(Engine::SceneContext& scene);

}  // namespace Kestrel
