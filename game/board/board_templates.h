#pragma once
// Templates of the board: the two chequered cells and the cell decorations ("Warp", "SugarDrop",
// "Wall").
namespace Kestrel {

namespace Engine {
class ContentAssistant;
}

// `slotOffset` is the distance between neighbouring cells; a cell's art and collider are that wide.
void RegisterBoardTemplates(Engine::ContentAssistant& content, float slotOffset);

}  // namespace Kestrel
