/*
 * Connects the duel to the rest of the game: the session starts the opponent through a static
 * hook, and page files build the panel by its registered name.
 */
#include "game/duel/install.h"

#include "engine/scene_context.h"
#include "game/duel/duel_mode_ai.h"
#include "game/duel/duel_target_panel.h"
#include "game/duel/teds_hand.h"
#include "game/session/session_assistant.h"
#include "game/shell/page_table.h"

namespace Kestrel {

void InstallDuel(Engine::SceneContext& scene) {
    SessionAssistant::DuelModeAI = &Duel::DuelModeAI;
    TedsHand::RegisterTemplate(scene.content);
    PageTable::RegisterBehaviour("DuelTargetPanel", DuelTargetPanel::Build);
}

}  // namespace Kestrel
