#pragma once
// Adds the rewards outside play to the main scene: the achievements and daily quests services
// with their tables (bound to the live profile, and receiving the events play reports), the
// behaviours and actions of the reward pages, and the map's treasure template ("Reward").
namespace Kestrel {
namespace Engine {
class SceneContext;
}

void InstallRewards(Engine::SceneContext& scene);

}  // namespace Kestrel
