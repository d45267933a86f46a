#include "game/services/install.h"

#include "engine/scene_context.h"
#include "game/profile/profile_assistant.h"
#include "game/services/service_assistant.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_elements.h"

namespace Kestrel {

void InstallServices(Engine::SceneContext& scene) {
    scene.AddController<ServiceAssistant>("ServiceAssistant");
    auto open = [](ServiceAssistant::EventPopup evt) {
        if (ServiceAssistant* services = ServiceAssistant::main) services->LevelMapPopup(evt);
    };
    ProfileAssistant::showStartupPopups = [open] { open(ServiceAssistant::EventPopup::EVENT_STARTUP); };
    SessionAssistant::showLevelMap = [open] { open(ServiceAssistant::EventPopup::NONE); };
    // The result pages' way back to the map.
    UIElements::RegisterAction("ShowMap", [open](const std::string&) {
        if (CPanel::Settled()) open(ServiceAssistant::EventPopup::NONE);
    });
    UIElements::RegisterAction("QuitLevel", [](const std::string&) {
        if (SessionAssistant* session = SessionAssistant::main; session && CPanel::Settled()) session->Quit();
    });
}

}  // namespace Kestrel
