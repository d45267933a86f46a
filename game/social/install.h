#pragma once
// Adds the social tables' controller to the main scene; the start of play rebuilds the tables.
namespace Kestrel {
namespace Engine {
class SceneContext;
}

void InstallSocial(Engine::SceneContext& scene);

}  // namespace Kestrel
