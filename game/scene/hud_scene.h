#pragma once
// The in-level display and what the interface needs around it: the sound controller, the click
// delivery of the interface, the display behaviours the page files bind by type name, the fly-in
// templates, and the actions that the pages' buttons name.
namespace Kestrel {

namespace Engine {
class ContentAssistant;
class World;
}  // namespace Engine

// Adds AudioAssistant and the interface's event system to the scene, and registers the HUD's
// behaviours, templates and button actions. Before the page files are read.
void AddHud(Engine::World& world, Engine::ContentAssistant& content);

}  // namespace Kestrel
