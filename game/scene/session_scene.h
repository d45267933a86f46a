#pragma once
// The controllers of play and of the interface: the page system on its canvas (with the
// behaviours page files bind by type name), the board camera, the board input and its cursor.
namespace Kestrel {

namespace Engine {
class ContentAssistant;
class World;
}  // namespace Engine
class ControlAssistant;
class GameCamera;
class UIAssistant;

// The page system on an interface root; its pages come from ui/pages.json.
UIAssistant* AddInterface(Engine::World& world);
// The orthographic board camera, waiting above the board until play starts.
GameCamera* AddBoardCamera(Engine::World& world);
// Board input, reading the board through `camera`.
ControlAssistant* AddBoardControl(Engine::World& world, GameCamera* camera);
// "FieldArea", "FieldBackground" and "ScoreBar", for elements of the page files.
void RegisterInterfaceBehaviours();
// "GameCursor", the selection marker.
void RegisterSessionTemplates(Engine::ContentAssistant& content);

}  // namespace Kestrel
