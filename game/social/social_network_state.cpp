/*
 * Answers the game's sign-in questions from the installed social network and keeps no copy of its
 * own, so each answer follows the network's current state. The network is looked up again on every
 * call and may be null: the strings then come back empty and a sign-in reports false at once.
 */
#include "game/social/social_network_state.h"

#include "engine/services/social_network.h"
#include "game/social/social_assistant.h"

namespace Kestrel {
namespace {
Engine::SocialNetwork* Network() { return Engine::SocialNetwork::installed(); }
}  // namespace

SocialNetworkState& SocialNetworkState::Get() {
    static SocialNetworkState state;
    return state;
}

// True without a network, so waiting for initialization cannot hang there; IsLoggedIn still says
// false.
bool SocialNetworkState::IsInitialized() const { return !Network() || Network()->IsInitialized(); }

bool SocialNetworkState::IsLoggedIn() const {
    Engine::SocialNetwork* n = Network();
    return n && n->IsLoggedIn() && n->CurrentAccessToken();
}

std::string SocialNetworkState::FbId() const {
    Engine::SocialNetwork* n = Network();
    auto token = n ? n->CurrentAccessToken() : std::nullopt;
    return token ? token->userId : std::string();
}

std::string SocialNetworkState::AccessToken() const {
    Engine::SocialNetwork* n = Network();
    auto token = n ? n->CurrentAccessToken() : std::nullopt;
    return token ? token->tokenString : std::string();
}

std::string SocialNetworkState::UserName() const { return Network() ? Network()->UserName() : std::string(); }
std::string SocialNetworkState::Email() const { return Network() ? Network()->Email() : std::string(); }

void SocialNetworkState::LogIn(std::function<void(bool signedIn)> done) {
    Engine::SocialNetwork* n = Network();
    if (!n) {
        if (done) done(false);
        return;
    }
    // The result object is not read: done gets what SocialState reports when the callback runs.
    n->LogInWithReadPermissions(SocialAssistant::fbPermission, [done](const Engine::SocialLoginResult&) {
        if (done) done(SocialState::IsLoggedIn());
    });
}

}  // namespace Kestrel
