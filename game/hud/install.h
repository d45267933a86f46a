#pragma once
// Registers the in-level display: the behaviours the page files bind by type name (goal list,
// score bar and stars, timers, combo texts, session labels, the fly-in layer), the fly-in
// templates, and the goal list as the place collected pieces fly to.
namespace Kestrel {
namespace Engine {
class SceneContext;
}

void InstallHud(Engine::SceneContext& scene);

}  // namespace Kestrel
