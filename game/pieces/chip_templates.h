#pragma once
// The piece templates: one per kind of the chip table ("SimpleChip", "CrossBomb" ...), and for a
// coloured kind one per colour ("SimpleChipRed" ...). The kinds must be registered first.
#include <vector>

#include "game/session/session_assistant.h"

namespace Kestrel {
namespace Engine {
class ContentAssistant;
}

void RegisterChipTemplates(Engine::ContentAssistant& content, const std::vector<SessionAssistant::ChipInfo>& chipInfos);

}  // namespace Kestrel
