#pragma once
// Adds the piece animations' controller to the main scene, with the skeleton table, the piece
// kinds and their templates, the boosters (in-level and pre-level, with their page behaviours)
// and the effect templates.
#include <vector>

#include "game/session/session_assistant.h"

namespace Kestrel {
namespace Engine {
class SceneContext;
}

// One piece template per kind and colour of `chipInfos` (the session's chip table).
void InstallPieces(Engine::SceneContext& scene, const std::vector<SessionAssistant::ChipInfo>& chipInfos);

}  // namespace Kestrel
