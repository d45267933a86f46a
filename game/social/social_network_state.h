#pragma once
// The sign-in as the rest of the game asks about it (SocialState), answered by the installed
// social network: who is signed in, with which token, and a sign-in with the read permissions.
#include <string>

#include "game/profile/social_state.h"

namespace Kestrel {

class SocialNetworkState final : public ISocialState {
public:
    bool IsInitialized() const override;
    bool IsLoggedIn() const override;
    std::string FbId() const override;
    std::string AccessToken() const override;
    std::string UserName() const override;
    std::string Email() const override;
    void LogIn(std::function<void(bool signedIn)> done) override;

    // The one instance, installed as SocialState while a network is installed.
    static SocialNetworkState& Get();
};

}  // namespace Kestrel
