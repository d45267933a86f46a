#include "game/social/install.h"

#include "engine/scene_context.h"
#include "game/profile/profile_assistant.h"
#include "game/social/social_assistant.h"

namespace Kestrel {

void InstallSocial(Engine::SceneContext& scene) {
    SocialAssistant* social = scene.AddController<SocialAssistant>("SocialAssistant");
    ProfileAssistant::preProcessUsers = [social]() -> Engine::RoutineHandle {
        if (SocialAssistant::main != social) return {};
        return social->StartCoroutine(social->PreProcessUsers());
    };
}

}  // namespace Kestrel
