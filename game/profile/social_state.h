#pragma once
// What the rest of the game may ask about the social sign-in. The social subsystem
// (SocialAssistant) implements it and installs itself; until then nobody is signed in.
#include <string>

namespace Kestrel {

class ISocialState {
public:
    virtual ~ISocialState() = default;
    virtual bool IsLoggedIn() const = 0;
    // The signed-in user's social id.
    virtual std::string FbId() const = 0;
    // The access token of the sign-in (sent to our backend as a bearer token).
    virtual std::string AccessToken() const = 0;
    virtual std::string UserName() const = 0;
    virtual std::string Email() const = 0;
};

class SocialState {
public:
    static ISocialState* current() { return current_; }
    static void Install(ISocialState* s) { current_ = s; }
    static void Uninstall(ISocialState* s) {
        if (current_ == s) current_ = nullptr;
    }
    static bool IsLoggedIn() { return current_ && current_->IsLoggedIn(); }
    // The signed-in user's id, or "Guest".
    static std::string GetFbId() { return IsLoggedIn() ? current_->FbId() : std::string("Guest"); }
    static std::string GetAccessToken() { return IsLoggedIn() ? current_->AccessToken() : std::string(); }

private:
    static inline ISocialState* current_ = nullptr;
};

}  // namespace Kestrel
