#include "game/profile/install.h"

#include "engine/scene_context.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"

namespace Kestrel {

void InstallProfile(Engine::SceneContext& scene) {
    scene.AddController<ProjectParameters>("ProjectParameters")->LoadFromContent();
    ProfileAssistant* profile = scene.AddController<ProfileAssistant>("ProfileAssistant");
    scene.LoadTable("config/inventory.json", true, [profile](const std::string& text, std::string* error) {
        return profile->LoadInventory(text, error);
    });
}

}  // namespace Kestrel
