#pragma once
// Registers the tutorials: their pages from config/tutorials.json for the pages "Tutorial" and
// "Tutorial_Outer", the pointing hand's template, and the session's hooks through which the level
// start and the level-start popup hand over the level's tutorials.
namespace Kestrel {
namespace Engine {
class SceneContext;
}

void InstallTutorial(Engine::SceneContext& scene);

}  // namespace Kestrel
