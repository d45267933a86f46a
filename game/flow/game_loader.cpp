#include "game/flow/game_loader.h"

#include "engine/application.h"
#include "engine/object.h"
#include "game/profile/social_state.h"
#include "game/social/social_assistant.h"

namespace Kestrel {

void GameLoader::Awake() {
    // The game does not run behind other windows' backs on a phone; a desktop window keeps going.
    Engine::Application::runInBackground = !Engine::Application::isMobilePlatform();
    SocialAssistant::InitFB();
}

void GameLoader::Start() { StartCoroutine(StartLoad()); }

Engine::Routine GameLoader::StartLoad() {
    while (!SocialState::IsInitialized()) co_await Engine::NextFrame{};
    loginFinished = SocialState::IsLoggedIn();
    if (!loginFinished) {
        if (SocialAssistant::FBLoginCheckLocal()) {
            // However the sign-in ends, the game goes on (as a guest when it failed).
            const Engine::Ref<GameLoader> self = this;
            SocialState::LogIn([self](bool) {
                SocialAssistant::FBLoginComplete();
                if (GameLoader* loader = self.get()) loader->loginFinished = true;
            });
        } else {
            loginFinished = true;
        }
    }
    while (!loginFinished) co_await Engine::NextFrame{};
    if (loadScene) loadScene();
}

}  // namespace Kestrel
