#pragma once
// Adds the level map's templates (its painted locations, the level buttons, the people's icons)
// from content/config/map.json, and the "LevelMap" behaviour of the map page.
namespace Kestrel {
namespace Engine {
class SceneContext;
}

void InstallMap(Engine::SceneContext& scene);

}  // namespace Kestrel
