/*
 * Adds the profile's controllers to a scene, loads their content and links the server to the sync
 * for its identity.
 */
#include "game/profile/install.h"

#include "engine/object.h"
#include "engine/scene_context.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/server_assistant.h"
#include "game/profile/sync_assistant.h"

namespace Kestrel {

void InstallProfile(Engine::SceneContext& scene) {
    scene.AddController<ProjectParameters>("ProjectParameters")->LoadFromContent();
    ProfileAssistant* profile = scene.AddController<ProfileAssistant>("ProfileAssistant");
    // The callback holds a plain pointer, so it may run only while the profile controller exists.
    scene.LoadTable("config/inventory.json", true, [profile](const std::string& text, std::string* error) {
        return profile->LoadInventory(text, error);
    });
    ServerAssistant* server = scene.AddController<ServerAssistant>("ServerAssistant");
    SyncAssistant* sync = scene.AddController<SyncAssistant>("SyncAssistant");
    // One place decides which identity a request names: the sync's.
    server->identityIdProvider = [sync = Engine::Ref<SyncAssistant>(sync)] {
        // Asked on each call, not stored once, so a changed identity is picked up; if the sync is
        // gone, the Ref tests false and the identity is empty.
        return sync ? sync->GetIdentityId() : std::string();
    };
}

}  // namespace Kestrel
