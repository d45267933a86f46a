/*
 * Adds the flow controller to the scene and ties page events to it: each page shown is passed to
 * the profile, and two named page actions start the current level or the next one.
 */
#include "game/flow/install.h"

#include "engine/scene_context.h"
#include "game/flow/game_flow.h"
#include "game/profile/profile_assistant.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"

namespace Kestrel {

void InstallFlow(Engine::SceneContext& scene) {
    scene.AddController<GameFlow>("GameFlow");
    UIAssistant::onShowPage.AddListener([](const std::string& page) { ProfileAssistant::OnPageShown(page); });
    UIElements::RegisterAction("StartLevel", [](const std::string&) { GameFlow::StartLevel(); });
    UIElements::RegisterAction("PlayNextLevel", [](const std::string&) {
        // A press while the panels are still moving is ignored, as is one without a session.
        if (SessionAssistant* session = SessionAssistant::main; session && CPanel::Settled()) session->PlayNextLevel();
    });
}

}  // namespace Kestrel
