#pragma once
// Templates of the board: the two chequered cells, the cell decorations ("Warp", "SugarDrop",
// "Wall") and one piece template per chip-info row and colour whose kind is registered.
#include <vector>

#include "game/session/session_assistant.h"

namespace Kestrel {

namespace Engine {
class ContentAssistant;
}

// `slotOffset` is the distance between neighbouring cells; a cell's art and collider are that wide.
void RegisterBoardTemplates(Engine::ContentAssistant& content, const std::vector<SessionAssistant::ChipInfo>& chipInfos,
                            float slotOffset);

}  // namespace Kestrel
