#pragma once
// Registers the duel: the opponent's turns in the session, its hand's template and the duel's
// panel for the page files.
namespace Kestrel {
namespace Engine {
class SceneContext;
}

void InstallDuel(Engine::SceneContext& scene);

}  // namespace Kestrel
