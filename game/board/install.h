#pragma once
// Adds the board's controller and camera to the main scene, with the templates of cells, cell
// decorations, blockers and layers, and the behaviours that frame the board on a page.
namespace Kestrel {
namespace Engine {
class SceneContext;
}
class GameCamera;

// The board camera, which reads the player's touches on the board too.
GameCamera& InstallBoard(Engine::SceneContext& scene);

}  // namespace Kestrel
