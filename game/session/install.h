#pragma once
// Adds the match session and the board input to the main scene, with the session's tables (chip
// kinds, combinations, mixes), the selection marker and the page actions of play.
namespace Kestrel {
namespace Engine {
class SceneContext;
}
class GameCamera;
class SessionAssistant;

// The input reads the board through `camera`.
SessionAssistant& InstallSession(Engine::SceneContext& scene, GameCamera& camera);

}  // namespace Kestrel
